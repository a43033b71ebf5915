/*
 * Declares the free functions that print, place the cursor, colour and clear on a Screen the
 * caller passes in, with masks naming the optional arguments that were given.
 */
#pragma once

#include <cstdint>
#include <string_view>

#include "console/screen.h"

// Text output on the active page. Rows and columns are 1-based.

// Bits of `passed` for locate, set_color and clear_screen.
enum LocatePassed : uint32_t {
    kLocateRow = 1,
    kLocateColumn = 2,
    kLocateVisible = 4,
    kLocateShape = 8
};
// These masks reuse the same low bits: 2 is the column for locate, but the background here and the
// fill for clear_screen.
enum ColorPassed : uint32_t { kColorForeground = 1, kColorBackground = 2, kColorBorder = 4 };
enum ClearPassed : uint32_t { kClearKind = 1, kClearFill = 2 };

void print_text(Screen& screen, std::string_view text, bool line_end);
void make_fit(Screen& screen, std::string_view text);
void next_print_zone(Screen& screen);
void new_line(Screen& screen);
void draw_glyph(Screen& screen, uint8_t code);
void locate(Screen& screen, int32_t row, int32_t column, int32_t cursor_visible, int32_t first_line,
            int32_t last_line, uint32_t passed);
void set_color(Screen& screen, int32_t foreground, int32_t background, int32_t border,
               uint32_t passed);
void clear_screen(Screen& screen, int32_t kind, int32_t fill, uint32_t passed);
