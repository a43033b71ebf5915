/*
 * Checks the input cursor by comparing the page's pixels before and after it is drawn. SetUp fills
 * a mode-12 page with a pattern, puts the cursor at row 3, column 5 and keeps a copy in before.
 * The tests pass tick counts to update, and changed_inside counts the pixels that differ from that
 * copy and checks where they lie. As the copy is taken once, a count of 0 means the picture is
 * fully restored.
 */
#include "input/input_cursor.h"

#include <gtest/gtest.h>

#include "console/console.h"
#include "support/fakes.h"

namespace {

class InputCursorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        console.screen.set_screen_mode(12, 0, 0, 0, 1);
        ScreenPage& page = console.screen.active();
        for (size_t i = 0; i < page.pixels.size(); ++i) {
            // Colours 0 to 6 fit in 4 bits; XOR with foreground 12 turns them into 12, 13, 14, 15,
            // 8, 9 and 10.
            page.pixels[i] = static_cast<uint8_t>(i % 7);
        }
        page.cursor_row = 3;
        page.cursor_column = 5;
        page.foreground = 12;
        before = page.pixels;
    }
    // How many pixels differ from before; each must lie in the given cell and
    // be its old colour XOR the foreground.
    int changed_inside(int x, int y, int width, int height) {
        ScreenPage& page = console.screen.active();
        int changed = 0;
        for (int py = 0; py < page.height; ++py) {
            for (int px = 0; px < page.width; ++px) {
                size_t at = static_cast<size_t>(py) * page.width + px;
                if (page.pixels[at] == before[at]) {
                    continue;
                }
                bool inside = px >= x && px < x + width && py >= y && py < y + height;
                EXPECT_TRUE(inside) << px << "," << py;
                EXPECT_EQ(page.pixels[at], (before[at] ^ 12) & 15);
                ++changed;
            }
        }
        return changed;
    }
    HeadlessClock clock;
    HeadlessDialogs dialogs;
    Console console{clock, dialogs};
    std::vector<uint8_t> before;
};

TEST_F(InputCursorTest, SteadyBlockOnTheCursorCell) {
    InputCursor cursor(console.screen);
    cursor.update(0);
    // Row 3 starts at y = (3 - 1) * 16 = 32 and column 5 at x = (5 - 1) * 8 = 32; the whole cell
    // is 8 * 16 = 128 pixels.
    EXPECT_EQ(changed_inside(32, 32, 8, 16), 128);  // XOR with a nonzero colour changes every pixel
    cursor.update(512);                             // no blinking in mode 12 with the 8x16 font
    EXPECT_EQ(changed_inside(32, 32, 8, 16), 128);
    EXPECT_EQ(console.screen.active().blend_off, 0);
    cursor.hide();
    EXPECT_EQ(changed_inside(32, 32, 8, 16), 0);
}

TEST_F(InputCursorTest, BlinksOnePixelWideInTrueColourModes) {
    // Changing the mode field alone keeps the page's size and pixels, so the cell is still at
    // 32,32.
    console.screen.active().mode = 256;
    InputCursor cursor(console.screen);
    const struct {
        uint32_t ticks;
        // Shown for 512 ticks, then hidden for 512: 1024 starts the next period and 1536 its
        // hidden half.
        int changed;
    } steps[] = {{0, 16}, {511, 16}, {512, 0}, {1023, 0}, {1024, 16}, {1536, 0}};
    for (auto step : steps) {
        SCOPED_TRACE(step.ticks);
        cursor.update(step.ticks);
        EXPECT_EQ(changed_inside(32, 32, 1, 16), step.changed);
    }
}

TEST_F(InputCursorTest, CellAtTheLastRowAndColumnStaysInsideThePage) {
    ScreenPage& page = console.screen.active();
    page.cursor_row = 30;
    page.cursor_column = 80;
    {
        InputCursor cursor(console.screen);
        cursor.update(0);
        // 632 + 8 = 640 and 464 + 16 = 480, so the cell ends exactly at the page's edges.
        EXPECT_EQ(changed_inside(632, 464, 8, 16), 128);
    }
    // The cell given is empty, so any pixel left changed fails the check inside as well.
    EXPECT_EQ(changed_inside(0, 0, 0, 0), 0) << "removed when the wait ends";
}

TEST_F(InputCursorTest, TextPagesHaveNone) {
    console.screen.active().text_only = 1;
    InputCursor cursor(console.screen);
    cursor.update(0);
    EXPECT_EQ(changed_inside(0, 0, 0, 0), 0);
}

}  // namespace
