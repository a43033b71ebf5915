// A copy of the display page for pictures made from it outside the page lock.
#include "present/page_image.h"

std::optional<PageImage> copy_display_page(Screen& screen) {
    PageImage image;
    uint32_t colour_mask = 0;
    {
        // Only the plain copy is made under the lock.
        auto guard = screen.lock_to_read();
        const ScreenPage* page = screen.display();
        if (page == nullptr || page->text_only || page->bytes_per_pixel != 1) {
            return std::nullopt;
        }
        image.width = page->width;
        image.height = page->height;
        image.indexes = page->pixels;
        colour_mask = page->colour_mask & 0xFF;
        image.palette.assign(page->palette.begin(), page->palette.begin() + colour_mask + 1);
    }
    for (uint8_t& index : image.indexes) {
        index = static_cast<uint8_t>(index & colour_mask);
    }
    return image;
}
