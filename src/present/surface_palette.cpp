// The palette entries an 8-bit surface shows: the page's, the border's and
// the overlay's.
#include "present/surface_palette.h"

#include <algorithm>
#include <span>

// Works by value throughout: border and overlay colours go over a copy of the page's palette, and
// the result is handed on only if it differs from what the surface last got.
Palette with_own_entries(const Palette& page, const Overlay* overlay) {
    Palette entries = page;
    entries[kBorderEntry] = 0xFF000000;
    if (overlay != nullptr) {
        std::span<const uint32_t> colours = overlay->colours();
        size_t count = std::min(colours.size(), static_cast<size_t>(kMaxOverlayColours));
        for (size_t k = 0; k < count; ++k) {
            entries[kFirstOverlayEntry + k] = 0xFF000000 | (colours[k] & 0xFFFFFF);
        }
    }
    return entries;
}

std::optional<SurfaceColours::Colours> SurfaceColours::update(const Palette& entries) {
    Colours colours{};
    std::transform(entries.begin(), entries.end(), colours.begin(),
                   [](uint32_t entry) { return entry & 0xFFFFFF; });
    // The top byte is masked off by now, so a difference there alone causes no repaint. An empty
    // given_ equals no array, so a new surface gets its colours even if all are black.
    if (given_ == colours) {
        return std::nullopt;
    }
    given_ = colours;
    return colours;
}
