// A temporary stand-in for print_text until the real one is on this branch. Glyphs are a made-up
// pattern per code; the tests compare against screens printed with the same print_text.
#include <string>

#include "screen/text.h"

// print_text calls this with the lock already held, so the lock must let one thread take it again.
// Past the view's last row the text scrolls up 16 pixels and the cursor stays on that row.
void new_line(Screen& screen) {
    auto guard = screen.lock();
    ScreenPage& page = screen.active();
    ++page.cursor_row;
    page.cursor_column = 1;
    if (page.cursor_row <= page.view_bottom_row) {
        return;
    }
    int top = (page.view_top_row - 1) * 16;
    int bottom = page.view_bottom_row * 16;
    // Runs downwards because each line reads the one 16 below it, which must not be overwritten
    // yet. With a view of row 30 alone, top and bottom - 16 are both 464: nothing is copied and
    // the row is just cleared.
    for (int y = top; y < bottom - 16; ++y) {
        for (int x = 0; x < page.width; ++x) {
            page.pixel(x, y) = page.pixel(x, y + 16);
        }
    }
    for (int y = bottom - 16; y < bottom; ++y) {
        for (int x = 0; x < page.width; ++x) {
            page.put(x, y, page.background);
        }
    }
    page.cursor_row = page.view_bottom_row;
}

void draw_glyph(Screen& screen, uint8_t code) {
    auto guard = screen.lock();
    ScreenPage& page = screen.active();
    int left = (page.cursor_column - 1) * 8;
    int top = (page.cursor_row - 1) * 16;
    for (int r = 0; r < 16; ++r) {
        for (int p = 0; p < 8; ++p) {
            bool set = ((code * 7 + r * 3 + p) % 5) == 0;
            page.put(left + p, top + r, set ? page.foreground : page.background);
        }
    }
}

void print_text(Screen& screen, std::string_view text, bool line_end) {
    auto guard = screen.lock();
    ScreenPage& page = screen.active();
    // Text that filled column 80 without a line end left its line break pending. New text makes
    // the break first; empty text with a line end just drops the hold, and the end of the function
    // makes the one new line.
    if (page.holding_cursor) {
        if (!text.empty()) {
            page.holding_cursor = 0;
            new_line(screen);
        } else if (line_end) {
            page.holding_cursor = 0;
        }
    }
    bool line_ended = false;
    for (size_t i = 0; i < text.size(); ++i) {
        uint8_t c = static_cast<uint8_t>(text[i]);
        line_ended = false;
        if (c == 7) {
            continue;
        }
        if (c == 10 || c == 13) {
            new_line(screen);
            continue;
        }
        draw_glyph(screen, c);
        ++page.cursor_column;
        if (page.cursor_column == 81) {
            if (line_end || i + 1 < text.size()) {
                new_line(screen);
                // Keeps the end of the function from adding a second line when the last character
                // filled the row.
                line_ended = true;
            } else {
                page.cursor_column = 80;
                page.holding_cursor = 1;
            }
        }
    }
    if (line_end && !line_ended) {
        new_line(screen);
    }
}
