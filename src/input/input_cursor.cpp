// The typed line's cursor, drawn inverted at its cell.
#include "input/input_cursor.h"

#include <algorithm>

// Shows the typing position on a graphics page by XORing the pixels of one text cell with the
// foreground colour, so that a second pass removes it. InputCursor remembers whether the cell is
// inverted; update compares that with what the time asks for and inverts only on a change.
CursorCell input_cursor_cell(const ScreenPage& page) {
    CursorCell cell;
    int cell_width = page.cell_width();
    cell.height = page.cell_height();
    cell.width = input_cursor_blinks(page) ? 1 : cell_width;
    cell.x = (page.cursor_column - 1) * cell_width;
    cell.y = (page.cursor_row - 1) * cell.height;
    return cell;
}

bool input_cursor_blinks(const ScreenPage& page) {
    return page.font > 31 || page.mode == 32 || page.mode == 256;
}

void invert_input_cursor(Screen& screen, const CursorCell& cell) {
    auto guard = screen.lock();
    ScreenPage& page = screen.active();
    int left = std::max(cell.x, 0);
    int top = std::max(cell.y, 0);
    int right = std::min(cell.x + cell.width, static_cast<int>(page.width));
    int bottom = std::min(cell.y + cell.height, static_cast<int>(page.height));
    uint8_t saved_blend = page.blend_off;
    page.blend_off = 1;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            uint32_t colour = screen.read_pixel(x, y) ^ page.foreground;
            if (page.bytes_per_pixel == 1) {
                page.put(x, y, colour);
                continue;
            }
            size_t at = (static_cast<size_t>(y) * page.width + x) * page.bytes_per_pixel;
            // Wider pixels are stored lowest byte first.
            for (int byte = 0; byte < page.bytes_per_pixel; ++byte) {
                page.pixels[at + byte] = static_cast<uint8_t>(colour >> (8 * byte));
            }
        }
    }
    page.blend_off = saved_blend;
}

void InputCursor::update(uint32_t ticks) {
    // Only reads of the page, which no other thread writes: no lock.
    const ScreenPage& page = screen_.active();
    if (page.text_only) {
        return;
    }
    // Bit 0x200 changes every 512 ticks: 0 to 511 shows a blinking cursor, 512 to 1023 removes it.
    const bool wanted = !input_cursor_blinks(page) || (ticks & 0x200) == 0;
    // The cell is taken only when drawing, so removal inverts the same pixels even if the page's
    // cursor has moved since.
    if (wanted && !drawn_) {
        cell_ = input_cursor_cell(page);
    }
    if (wanted != drawn_) {
        invert_input_cursor(screen_, cell_);
        drawn_ = wanted;
    }
}

void InputCursor::hide() {
    if (drawn_) {
        invert_input_cursor(screen_, cell_);
        drawn_ = false;
    }
}
