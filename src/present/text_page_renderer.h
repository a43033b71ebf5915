#pragma once

#include <cstdint>
#include <vector>

#include "present/page_shape.h"

// Draws the text page: each cell's glyph from the font in its attribute's
// colours, blinking cells and the cursor by the frame counter, into a
// page-sized picture of colour numbers (the page's 16 colours) that is
// scaled like a 16-colour page. It remembers what it drew, so that a refresh
// draws only the cells that need it.
class TextPageRenderer {
  public:
    // Draws the cells (a character and an attribute byte each) that changed,
    // the blinking ones when their phase turns, and the cells of the cursor
    // now and before; every cell when full. False when no cell needed it.
    // Blinking characters hide while bit 3 of the frame counter is set; the
    // cursor shows while bit 2 is set.
    bool draw(const PageShape& shape, const uint8_t* cells, uint32_t frame_counter, bool full);

    // The picture, shape.pixels() in size, one colour number per pixel.
    const uint8_t* picture() const { return picture_.data(); }

  private:
    void draw_cell(const PageShape& shape, const uint8_t* cells, int row, int column, bool hidden,
                   bool with_cursor);

    std::vector<uint8_t> picture_;
    // The cells the picture shows, and where the cursor was drawn (0-based;
    // -1 for none).
    std::vector<uint8_t> drawn_cells_;
    int drawn_cursor_row_ = 0;
    int drawn_cursor_column_ = 0;
    bool drawn_blink_phase_ = false;
};
