// The text page drawn from the font into colour numbers, cell by cell.
#include "present/text_page_renderer.h"

#include "screen/font.h"

// Compares each cell with the copy kept from the last draw and passes those that differ, blink or
// touch the cursor to draw_cell, which paints glyph pixels as colour numbers into picture_. The
// remembered cells, blink phase and cursor place have to match what picture_ shows, so they are
// updated along with it. The caller keeps the cells unchanged during the call and scales picture_
// afterwards.
bool TextPageRenderer::draw(const PageShape& shape, const uint8_t* cells, uint32_t frame_counter,
                            bool full) {
    size_t cell_count = static_cast<size_t>(shape.width) * shape.height;
    Size pixels = shape.pixels();
    size_t picture_size = static_cast<size_t>(pixels.width) * pixels.height;
    bool redraw_all =
        full || drawn_cells_.size() != cell_count * 2 || picture_.size() != picture_size;
    if (redraw_all) {
        drawn_cells_.assign(cell_count * 2, 0);
        picture_.assign(picture_size, 0);
    }
    // With one count per refresh, blinking text shows for counts 0 to 7 and hides for 8 to 15,
    // while the cursor shows for 4 to 7 and 12 to 15.
    bool blink_hidden = (frame_counter & 8) != 0;
    bool blink_phase_changed = blink_hidden != drawn_blink_phase_;
    bool cursor_shown = shape.cursor_visible && (frame_counter & 4) != 0;
    // The shape counts the cursor's row and column from 1, the loops from 0.
    int cursor_row = shape.cursor_row - 1;
    int cursor_column = shape.cursor_column - 1;
    bool any = false;
    for (int row = 0; row < shape.height; ++row) {
        for (int column = 0; column < shape.width; ++column) {
            // Two bytes per cell: with 80 columns, row 2, column 5 is at (2 * 80 + 5) * 2 = 330.
            size_t at = (static_cast<size_t>(row) * shape.width + column) * 2;
            uint8_t character = cells[at];
            uint8_t attribute = cells[at + 1];
            bool cursor_here = shape.cursor_visible && row == cursor_row && column == cursor_column;
            // The cell the cursor was in is drawn again even if its bytes are the same, or the old
            // cursor would stay in the picture.
            bool cursor_left = row == drawn_cursor_row_ && column == drawn_cursor_column_;
            bool changed = character != drawn_cells_[at] || attribute != drawn_cells_[at + 1];
            bool blinking = (attribute & 0x80) != 0 && blink_phase_changed;
            if (!redraw_all && !changed && !blinking && !cursor_here && !cursor_left) {
                continue;
            }
            draw_cell(shape, cells, row, column, (attribute & 0x80) != 0 && blink_hidden,
                      cursor_here && cursor_shown);
            drawn_cells_[at] = character;
            drawn_cells_[at + 1] = attribute;
            any = true;
        }
    }
    // Stored only after the loop, because the tests inside it compare against the previous draw.
    drawn_blink_phase_ = blink_hidden;
    drawn_cursor_row_ = shape.cursor_visible ? cursor_row : -1;
    drawn_cursor_column_ = shape.cursor_visible ? cursor_column : -1;
    return any;
}

void TextPageRenderer::draw_cell(const PageShape& shape, const uint8_t* cells, int row, int column,
                                 bool hidden, bool with_cursor) {
    size_t cell = (static_cast<size_t>(row) * shape.width + column) * 2;
    uint8_t character = cells[cell];
    uint8_t attribute = cells[cell + 1];
    auto foreground = static_cast<uint8_t>(attribute & 15);
    // Bit 7 means blinking, so only three bits are left for the background: 0x9E is colour 14 on
    // colour 1, blinking.
    auto background = static_cast<uint8_t>((attribute >> 4) & 7);
    const uint8_t* glyph = glyph_rows(shape.cell_height, character);
    if (glyph == nullptr) {
        static constexpr uint8_t kBlankRows[16] = {};
        glyph = kBlankRows;  // a cell height with no font shows blank cells
    }
    // Double-width cells spread each glyph pixel over two.
    int widen = shape.cell_width / 8;
    int left = column * shape.cell_width;
    int top = row * shape.cell_height;
    const Size picture = shape.pixels();
    for (int line = 0; line < shape.cell_height && top + line < picture.height; ++line) {
        uint8_t bits = hidden ? 0 : glyph[line];
        // Comes after the blink test, so the cursor bar shows even over a hidden character. Both
        // end lines are included.
        if (with_cursor && line >= shape.cursor_first_line && line <= shape.cursor_last_line) {
            bits = 0xFF;
        }
        uint8_t* to = picture_.data() + static_cast<size_t>(top + line) * picture.width;
        for (int x = 0; x < shape.cell_width && left + x < picture.width; ++x) {
            // In a cell 16 wide, widen is 2, so x 0 and 1 test bit 0x80 and x 14 and 15 test 0x01.
            // The width must be at least 8, since widen is a divisor.
            to[left + x] = (bits & (0x80 >> (x / widen))) ? foreground : background;
        }
    }
}
