/*
 * Draws a tiny text page through TextPageRenderer and checks both the resulting colour numbers and
 * whether each draw reports any work. The renderer remembers what it drew last, so the order of
 * the draw calls in a test matters: a call that expects false relies on the one before it having
 * brought the picture up to date. The frame counter is passed in by hand, which lets the tests
 * choose the blink and cursor phases exactly.
 */
#include "present/text_page_renderer.h"

#include <gtest/gtest.h>

#include "screen/font.h"

namespace {

// A text page of 3 columns and 2 rows in the 8x16 font, blank cells of
// colour 7 on 0.
struct SmallTextPage {
    PageShape shape;
    std::vector<uint8_t> cells;
    TextPageRenderer renderer;

    explicit SmallTextPage(int cell_width = 8) {
        shape.kind = PageKind::kText;
        shape.width = 3;
        shape.height = 2;
        shape.cell_width = cell_width;
        shape.cell_height = 16;
        for (int cell = 0; cell < 6; ++cell) {
            cells.push_back(' ');
            cells.push_back(0x07);
        }
    }
    void set(int row, int column, uint8_t character, uint8_t attribute) {
        // Each cell takes two bytes, character then attribute: row 1, column 2 starts at (1 * 3 +
        // 2) * 2 = 10.
        size_t at = static_cast<size_t>(row * 3 + column) * 2;
        cells[at] = character;
        cells[at + 1] = attribute;
    }
    uint8_t at(int x, int y) const {
        return renderer.picture()[static_cast<size_t>(y) * shape.pixels().width + x];
    }
    // The default frame counter of 1 has bits 2 and 3 clear, so blinking cells show and the cursor
    // is hidden.
    bool draw(uint32_t frame_counter = 1, bool full = false) {
        return renderer.draw(shape, cells.data(), frame_counter, full);
    }
};

TEST(TextPageRenderer, DrawsEachCellFromTheFontInItsColours) {
    for (int cell_width : {8, 16}) {
        SCOPED_TRACE(cell_width);
        SmallTextPage page(cell_width);
        page.set(1, 2, 'A', 0x1E);  // yellow on blue
        ASSERT_TRUE(page.draw());
        const uint8_t* glyph = glyph_rows(16, 'A');
        // The glyph is 8 pixels wide, so a 16-pixel cell shows each font bit twice: x = 5 gives 5
        // / 2 = 2 and tests mask 0x20.
        int widen = cell_width / 8;
        for (int line = 0; line < 16; ++line) {
            for (int x = 0; x < cell_width; ++x) {
                uint8_t expected = (glyph[line] & (0x80 >> (x / widen))) ? 14 : 1;
                ASSERT_EQ(page.at(2 * cell_width + x, 16 + line), expected) << line << "," << x;
            }
        }
        EXPECT_EQ(page.at(0, 0), 0) << "a blank cell's background";
    }
}

TEST(TextPageRenderer, DrawsOnlyWhenACellNeedsIt) {
    SmallTextPage page;
    EXPECT_TRUE(page.draw(1)) << "the first time, every cell";
    EXPECT_FALSE(page.draw(2));
    page.set(0, 1, 219, 0x0C);  // a full block, light red
    EXPECT_TRUE(page.draw(3));
    EXPECT_EQ(page.at(8 + 3, 7), 12);
    EXPECT_FALSE(page.draw(3));
    EXPECT_TRUE(page.draw(3, true)) << "full";
    // The background takes three bits: bit 7 is blinking.
    page.set(0, 1, ' ', 0x70);
    EXPECT_TRUE(page.draw(3));
    EXPECT_EQ(page.at(8, 0), 7);
}

// Blinking cells hide while bit 3 of the frame counter is set, and are drawn
// again only as the phase turns; the cursor shows while bit 2 is set.
TEST(TextPageRenderer, BlinkAndCursorFollowTheFrameCounter) {
    SmallTextPage page;
    // Attribute 0x8F is the blink bit with foreground 15 on background 0, so the block's middle
    // reads 15 when shown and 0 when hidden.
    page.set(0, 0, 219, 0x8F);
    struct Step {
        uint32_t frame_counter;
        bool drawn;
        uint8_t middle;
    };
    // Bit 3 is clear at 1 and 2, set at 8 and 9, and clear again at 16; the draws at 2 and 9 stay
    // within a phase and have nothing to do.
    const Step steps[] = {
        {1, true, 15}, {2, false, 15}, {8, true, 0}, {9, false, 0}, {16, true, 15}};
    for (const Step& step : steps) {
        EXPECT_EQ(page.draw(step.frame_counter), step.drawn) << step.frame_counter;
        EXPECT_EQ(page.at(4, 8), step.middle) << step.frame_counter;
    }

    page.shape.cursor_visible = true;
    page.shape.cursor_row = 2;  // 1-based
    page.shape.cursor_column = 3;
    page.shape.cursor_first_line = 14;
    page.shape.cursor_last_line = 15;
    EXPECT_TRUE(page.draw(4));
    EXPECT_EQ(page.at(16, 30), 7) << "the cursor in the cell's colour";
    EXPECT_EQ(page.at(23, 31), 7);
    EXPECT_EQ(page.at(16, 29), 0);
    EXPECT_TRUE(page.draw(1)) << "the cursor's cell is drawn each time";
    EXPECT_EQ(page.at(16, 30), 0) << "hidden on bit 2 clear";
    page.shape.cursor_visible = false;
    // Frame counter 4 would show the cursor, so the background colour found below comes from
    // switching it off; once that cell is restored, the next draw is idle.
    EXPECT_TRUE(page.draw(4)) << "where the cursor was";
    EXPECT_EQ(page.at(16, 30), 0);
    EXPECT_FALSE(page.draw(4));
}

}  // namespace
