#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// 256 palette entries of 0xFFRRGGBB.
using Palette = std::array<uint32_t, 256>;

// The 16 default colours of the 16-colour modes (colour 6 is AA 55 00).
extern const std::array<uint32_t, 16> kDefaultColours;

// One emulated display page: indexed pixels (or text cells) and the state that
// text and drawing operations share. Rows and columns are 1-based; pixel
// coordinates are 0-based with y downwards; the view rectangle includes both
// corners.
struct ScreenPage {
    uint8_t in_use = 1;
    uint8_t text_only = 0;
    uint16_t width = 0;   // pixels (text page: columns)
    uint16_t height = 0;  // pixels (text page: rows)
    uint8_t bytes_per_pixel = 1;
    uint8_t bits_per_pixel = 4;
    uint32_t colour_mask = 15;
    uint16_t mode = 12;
    uint32_t foreground = 15;
    uint32_t background = 0;
    uint32_t draw_colour = 15;
    uint32_t font = 16;
    int16_t view_top_row = 1;
    int16_t view_bottom_row = 29;
    int16_t cursor_column = 1;
    int16_t cursor_row = 1;
    uint8_t cursor_visible = 0;
    uint8_t cursor_first_line = 0;
    uint8_t cursor_last_line = 0;
    std::vector<uint8_t> pixels;  // width x height x bytes_per_pixel, row-major
    uint32_t flags = 7;           // bit 0 owns palette, bit 1 in the page table, bit 2 owns pixels
    Palette palette{};
    int32_t transparent_colour = -1;
    uint8_t blend_off = 0;
    uint8_t holding_cursor = 0;
    uint8_t print_mode = 3;  // 1 set pixels only, 2 clear pixels only, 3 both
    int32_t view_x1 = 0, view_y1 = 0, view_x2 = 639, view_y2 = 479;
    int32_t view_offset_x = 0, view_offset_y = 0;
    float graphics_x = 320.0f, graphics_y = 240.0f;
    uint8_t coordinate_mode = 0;  // 0 page pixels, 1 view offsets, 2 window coordinates
    float scale_x = 1, scale_y = 1, scale_offset_x = 0, scale_offset_y = 0;
    float window_x1 = 0, window_y1 = 0, window_x2 = 639, window_y2 = 479;
    double turn_angle = 0.0, turn_scale = 1.0;

    // Cell size of the page's font (fonts 8, 14, 16; 9, 15, 17 double width),
    // and the text columns and rows (a text page's width and height). Here,
    // and with each divisor a constant, so that every glyph and print has
    // them for a few instructions.
    int cell_width() const { return (font == 9 || font == 15 || font == 17) ? 16 : 8; }
    int cell_height() const {
        return (font == 8 || font == 9) ? 8 : (font == 14 || font == 15) ? 14 : 16;
    }
    int text_columns() const {
        return text_only ? width : cell_width() == 16 ? width / 16 : width / 8;
    }
    int text_rows() const {
        switch (text_only ? 0 : cell_height()) {
            case 0:
                return height;
            case 8:
                return height / 8;
            case 14:
                return height / 14;
            default:
                return height / 16;
        }
    }

    uint8_t& pixel(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
    uint8_t pixel(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    // Stores a colour into an indexed page, masked with colour_mask.
    void put(int x, int y, uint32_t colour) {
        pixel(x, y) = static_cast<uint8_t>(colour & colour_mask);
    }
};

// A page for a display mode as the mode table gives it, or false for a mode
// with no page (3-6, above 13). previous_columns/rows pick the font of modes
// 9-12.
bool make_mode_page(int mode, int previous_columns, int previous_rows, ScreenPage& page);

// Clears a pixel page to its background, with the text cursor at the top of
// the print view and the graphics cursor at the centre of the view.
void clear_page(ScreenPage& page);
