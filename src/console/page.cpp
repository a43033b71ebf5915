// The display pages: their modes, views and text cells.
#include "console/page.h"

#include <algorithm>

// Builds a page for a display mode and blanks an existing one. A page is a plain value: it goes
// back to the ScreenPage defaults, is filled from the fixed text settings or from one row of the
// mode table, and only then gets views and cursors worked out from its size and font. Width,
// height and font therefore have to be final before the views are reset.
const std::array<uint32_t, 16> kDefaultColours = {
    0xFF000000, 0xFF0000AA, 0xFF00AA00, 0xFF00AAAA, 0xFFAA0000, 0xFFAA00AA, 0xFFAA5500, 0xFFAAAAAA,
    0xFF555555, 0xFF5555FF, 0xFF55FF55, 0xFF55FFFF, 0xFFFF5555, 0xFFFF55FF, 0xFFFFFF55, 0xFFFFFFFF,
};

namespace {

struct ModeRow {
    int mode;
    uint16_t width;
    uint16_t height;
    uint8_t bits_per_pixel;
    uint32_t font;
    uint32_t foreground;
};

constexpr ModeRow kPixelModes[] = {
    {1, 320, 200, 2, 8, 3},   {2, 640, 200, 1, 8, 1},    {7, 320, 200, 4, 8, 15},
    {8, 640, 200, 4, 8, 15},  {9, 640, 350, 4, 14, 15},  {10, 640, 350, 2, 14, 3},
    {11, 640, 480, 1, 16, 1}, {12, 640, 480, 4, 16, 15}, {13, 320, 200, 8, 8, 15},
};

// The print view leaves out the bottom row: mode 12 with font 16 has 480 / 16 = 30 rows, so the
// view ends at 29. The lower limit of 1 keeps the view from ending above its first row on a very
// short page.
void reset_views(ScreenPage& page) {
    page.view_top_row = 1;
    page.view_bottom_row = static_cast<int16_t>(std::max(1, page.text_rows() - 1));
    page.cursor_row = 1;
    page.cursor_column = 1;
    page.view_x1 = 0;
    page.view_y1 = 0;
    page.view_x2 = page.width - 1;
    page.view_y2 = page.height - 1;
    page.window_x1 = 0;
    page.window_y1 = 0;
    page.window_x2 = static_cast<float>(page.width - 1);
    page.window_y2 = static_cast<float>(page.height - 1);
    page.graphics_x = static_cast<float>(page.width / 2);
    page.graphics_y = static_cast<float>(page.height / 2);
}

void make_text_page(ScreenPage& page) {
    page = ScreenPage{};
    page.text_only = 1;
    page.width = 80;
    page.height = 25;
    page.bytes_per_pixel = 2;
    page.bits_per_pixel = 16;
    page.colour_mask = 0xFFFF;
    page.mode = 0;
    page.foreground = 7;
    page.draw_colour = 7;
    page.font = 16;
    page.flags = 7;
    page.pixels.assign(static_cast<size_t>(page.width) * page.height * 2, 0);
    // Each cell is two bytes, character then attribute: a space in colour 7 on colour 0.
    for (size_t cell = 0; cell < page.pixels.size(); cell += 2) {
        page.pixels[cell] = 32;
        page.pixels[cell + 1] = 7;
    }
    std::copy(kDefaultColours.begin(), kDefaultColours.end(), page.palette.begin());
    reset_views(page);
}

}  // namespace

bool make_mode_page(int mode, int previous_columns, int previous_rows, ScreenPage& page) {
    if (mode == 0) {
        make_text_page(page);
        return true;
    }
    const ModeRow* row = nullptr;
    for (const ModeRow& candidate : kPixelModes) {
        if (candidate.mode == mode) {
            row = &candidate;
        }
    }
    if (row == nullptr) {
        return false;
    }
    page = ScreenPage{};
    page.width = row->width;
    page.height = row->height;
    page.bits_per_pixel = row->bits_per_pixel;
    page.colour_mask = (1u << row->bits_per_pixel) - 1;
    page.mode = static_cast<uint16_t>(mode);
    page.foreground = row->foreground;
    page.draw_colour = row->foreground;
    page.font = row->font;
    // Carries the 8-line font over a mode change: 350 / 8 gives 43 rows and 480 / 8 gives 60, so
    // these counts with 80 columns mean it was in use. A caller passing 0, 0 gets the table's
    // font.
    bool small_font_before = (mode == 9 || mode == 10)    ? previous_rows == 43
                             : (mode == 11 || mode == 12) ? previous_rows == 60
                                                          : false;
    if (small_font_before && previous_columns == 80) {
        page.font = 8;
    }
    page.flags = 5;  // owns its palette and its pixels
    page.pixels.assign(static_cast<size_t>(page.width) * page.height, 0);
    std::copy(kDefaultColours.begin(), kDefaultColours.end(), page.palette.begin());
    reset_views(page);
    return true;
}

void clear_page(ScreenPage& page) {
    if (page.text_only) {
        // The background is cut to three bits, so bit 7 stays clear: foreground 7 on background 1
        // gives 0x17.
        uint8_t attribute =
            static_cast<uint8_t>((page.foreground & 15) | ((page.background & 7) << 4));
        for (size_t cell = 0; cell + 1 < page.pixels.size(); cell += 2) {
            page.pixels[cell] = 32;
            page.pixels[cell + 1] = attribute;
        }
    } else {
        std::fill(page.pixels.begin(), page.pixels.end(),
                  static_cast<uint8_t>(page.background & page.colour_mask));
    }
    page.cursor_row = page.view_top_row;
    page.cursor_column = 1;
    page.graphics_x = static_cast<float>((page.view_x2 - page.view_x1 + 1) / 2);
    page.graphics_y = static_cast<float>((page.view_y2 - page.view_y1 + 1) / 2);
}
