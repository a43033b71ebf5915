/*
 * Drives the text layer of the screen through glyph painting, cursor movement, scrolling, tabs,
 * print zones, colours and clearing, and compares the resulting pixels or cells and the cursor
 * with worked-out values. Tests build their own TextScreen, so nothing carries over from one to
 * the next. Many of them first fill the page with colour 9, which neither the default text colours
 * nor a blank uses, so that a touched pixel stands out. Graphics pages hold one byte a pixel, text
 * pages a character byte and an attribute byte a cell.
 */
#include "screen/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "text_fixture.h"

namespace {

constexpr int kPageWidth = 640;

// A cursor with held set to 1 has just filled column 80 and still stands there. The move to the
// next row waits for the next character or line end, so a full line does not scroll or skip a row
// too early.
struct Cursor {
    int row;
    int column;
    int held;
};

void expect_cursor(const ScreenPage& page, Cursor expected, const std::string& context) {
    EXPECT_EQ(page.cursor_row, expected.row) << context;
    EXPECT_EQ(page.cursor_column, expected.column) << context;
    EXPECT_EQ(page.holding_cursor, expected.held) << context;
}

// Writes the fields directly, past the checks in locate, and drops any held state. A test that
// needs a held cursor must set the flag after this call.
void put_cursor(ScreenPage& page, int row, int column) {
    page.cursor_row = static_cast<int16_t>(row);
    page.cursor_column = static_cast<int16_t>(column);
    page.holding_cursor = 0;
}

// A page-wide pattern in which every pixel row differs from its neighbours.
void fill_pattern(ScreenPage& page) {
    for (int y = 0; y < page.height; ++y) {
        for (int x = 0; x < page.width; ++x) {
            // One pixel row down adds 3 or 4, modulo 16. The y / 16 term matters for scrolling:
            // without it, 16 rows down would add 48, which is 0 modulo 16, and a page moved by one
            // text row would look unchanged. With it the difference is 1.
            page.pixel(x, y) = static_cast<uint8_t>((x * 7 + y * 3 + y / 16) % 16);
        }
    }
}

TEST(DrawGlyph, PrintedGlyphPaintsTheFontRowsInItsCell) {
    TextScreen text;
    ScreenPage& page = text.page();
    std::fill(page.pixels.begin(), page.pixels.end(), 9);  // a drawing under the text
    set_color(text.screen, 4, 0, 0, kColorForeground);
    locate(text.screen, 3, 5, 0, 0, 0, kLocateRow | kLocateColumn);
    print_text(text.screen, "A", false);

    const uint8_t* rows = glyph_rows(16, 'A');
    for (int y = 0; y < page.height; ++y) {
        for (int x = 0; x < page.width; ++x) {
            // Row 3, column 5 in 8x16 cells covers x 32-39 and y 32-47. Pixels outside must keep
            // the drawing's 9, and clear glyph pixels inside become background 0.
            bool in_cell = x >= 32 && x < 40 && y >= 32 && y < 48;
            int expected = 9;
            if (in_cell) {
                bool set = rows[y - 32] & (0x80 >> (x - 32));
                expected = set ? 4 : 0;
            }
            ASSERT_EQ(page.pixel(x, y), expected) << "pixel " << x << "," << y;
        }
    }
    expect_cursor(page, {3, 6, 0}, "after one glyph");
}

TEST(DrawGlyph, PrintModesAndColourMask) {
    struct Case {
        uint8_t print_mode;
        uint32_t foreground;
        uint32_t background;
        int set_pixel;    // what a set glyph pixel ends as (the drawing is 9)
        int clear_pixel;  // what a clear glyph pixel ends as
    };
    // Bit 1 of the print mode paints the set pixels and bit 2 the clear ones, so mode 1 leaves the
    // drawing between the strokes and mode 2 leaves it under them.
    const Case cases[] = {
        {3, 14, 1, 14, 1},
        {1, 14, 1, 14, 9},
        {2, 14, 1, 9, 1},
        {3, 0x1C, 0x23, 0xC, 0x3},  // colours keep their low four bits
    };
    for (const Case& c : cases) {
        TextScreen text;
        ScreenPage& page = text.page();
        std::fill(page.pixels.begin(), page.pixels.end(), 9);
        page.print_mode = c.print_mode;
        // Set on the page itself because set_color refuses values above 15 in this mode, and 0x1C
        // has to reach the painter for its masking to be seen.
        page.foreground = c.foreground;
        page.background = c.background;
        draw_glyph(text.screen, 0x41);
        const uint8_t* rows = glyph_rows(16, 0x41);
        for (int r = 0; r < 16; ++r) {
            for (int p = 0; p < 8; ++p) {
                bool set = rows[r] & (0x80 >> p);
                ASSERT_EQ(page.pixel(p, r), set ? c.set_pixel : c.clear_pixel)
                    << "mode " << int(c.print_mode) << " pixel " << p << "," << r;
            }
        }
        EXPECT_EQ(page.pixel(8, 0), 9) << "the next cell is not touched";
        expect_cursor(page, {1, 1, 0}, "draw_glyph does not move the cursor");
    }
}

// Every glyph of each single-width font, in colours whose bits differ, over
// a drawing: the cell shows exactly the font's rows, and nothing around it
// changes. The 8x16 cells take the two-rows-a-register painter, the others
// the row loop; both must give the font as it is.
TEST(DrawGlyph, EveryGlyphOfEachFontPaintsExactlyItsRows) {
    struct Case {
        uint32_t font;
        int cell_height;
        uint32_t foreground;
        uint32_t background;
    };
    // 4 and 9 share no set bit, so swapped or merged colours show up. 0x1A and 0x25 must be cut to
    // 10 and 5.
    const Case cases[] = {
        {16, 16, 15, 0},      {16, 16, 4, 9},  {16, 16, 0, 15},
        {16, 16, 0x1A, 0x25}, {14, 14, 14, 1}, {8, 8, 2, 13},
    };
    constexpr int kLeft = 16;  // the cell at row 2, column 3
    for (const Case& c : cases) {
        TextScreen text;
        ScreenPage& page = text.page();
        page.font = c.font;
        page.foreground = c.foreground;
        page.background = c.background;
        // Row 2 begins one cell height down, at y 16, 14 or 8 depending on the font.
        const int top = c.cell_height;
        for (int code = 0; code < 256; ++code) {
            std::fill(page.pixels.begin(), page.pixels.end(), 9);
            put_cursor(page, 2, 3);
            draw_glyph(text.screen, static_cast<uint8_t>(code));
            const uint8_t* rows = glyph_rows(c.cell_height, static_cast<uint8_t>(code));
            // The loops run one pixel past the cell on each side, which catches a painter that
            // writes a row or a column too many.
            for (int y = top - 1; y <= top + c.cell_height; ++y) {
                for (int x = kLeft - 1; x <= kLeft + 8; ++x) {
                    int expected = 9;
                    if (y >= top && y < top + c.cell_height && x >= kLeft && x < kLeft + 8) {
                        bool set = rows[y - top] & (0x80 >> (x - kLeft));
                        expected = static_cast<int>((set ? c.foreground : c.background) & 15);
                    }
                    ASSERT_EQ(page.pixel(x, y), expected)
                        << "font " << c.font << " glyph " << code << " pixel " << x << "," << y;
                }
            }
        }
    }
}

TEST(DrawGlyph, DoubleWidthFontPaintsEachPixelTwice) {
    TextScreen text;
    ScreenPage& page = text.page();
    page.font = 17;  // 16 x 16 cells, 40 columns
    put_cursor(page, 2, 3);
    print_text(text.screen, "A", false);
    const uint8_t* rows = glyph_rows(16, 'A');
    for (int r = 0; r < 16; ++r) {
        for (int x = 0; x < 16; ++x) {
            // Halving x maps sixteen screen pixels onto the eight font bits: pixels 0 and 1 both
            // test 0x80, and 14 and 15 both test 0x01. Column 3 starts at x 32 because a cell here
            // is 16 wide.
            bool set = rows[r] & (0x80 >> (x / 2));
            ASSERT_EQ(page.pixel(32 + x, 16 + r), set ? 15 : 0) << "pixel " << x << "," << r;
        }
    }
    // The cursor counts cells, not 8-pixel units, so one wide glyph moves it by one.
    EXPECT_EQ(page.cursor_column, 4);
}

TEST(PrintText, BellSoundsItsTonePaintsNothing) {
    // The bell sounds its tone and waits its 0.45 s on the console's clock.
    TextScreen text;
    ScreenPage& page = text.page();
    put_cursor(page, 4, 10);
    print_text(text.screen, "\a", false);
    expect_cursor(page, {4, 10, 0}, "bell");
    EXPECT_EQ(std::count(page.pixels.begin(), page.pixels.end(), 0), 640 * 480);
    // An assertion that stops the test, because the lines below index the first tone.
    ASSERT_EQ(text.bell.tones.size(), 1u);
    EXPECT_DOUBLE_EQ(text.bell.tones[0].frequency_hz, 783.99);
    EXPECT_EQ(text.bell.tones[0].duration_ms, 200u);
    // The wait is longer than the 200 ms tone and is made in a single delay.
    EXPECT_EQ(text.clock.now, 450u);
    EXPECT_EQ(text.clock.delays, 1);
}

// The pending error stops print_text before it reaches the bell, so not even the sound gets out.
TEST(PrintText, BellWithAnErrorPendingIsSilent) {
    TextScreen text;
    text.errors.raise(kIllegalFunctionCall);
    print_text(text.screen, "\a", false);
    EXPECT_TRUE(text.bell.tones.empty());
}

TEST(DrawGlyph, TextPageStoresCharacterAndAttribute) {
    TextScreen text(0);
    // Foreground 20 is accepted on a text page, where bit 16 asks for blinking; a graphics page in
    // mode 12 refuses anything above 15.
    set_color(text.screen, 20, 1, 0, kColorForeground | kColorBackground);
    locate(text.screen, 2, 3, 0, 0, 0, kLocateRow | kLocateColumn);
    print_text(text.screen, "A", false);
    const ScreenPage& page = text.page();
    // Row 2, column 3 is cell 82 counting from 0, and at two bytes a cell it starts at byte 164.
    size_t cell = (1 * 80 + 2) * 2;
    EXPECT_EQ(page.pixels[cell], 'A');
    // foreground 4 with the blink bit (16), background 1
    EXPECT_EQ(page.pixels[cell + 1], 0x80 | 0x10 | 0x04);
    EXPECT_EQ(page.pixels[cell + 2], ' ') << "the next cell keeps its blank";
    EXPECT_EQ(page.pixels[cell + 3], 7);
}

// The view covers rows 1-29 of the 30, so a line end on row 29 scrolls those rows up by one and
// leaves the cursor on row 29.
TEST(NewLine, ScrollAtRow29LeavesRow30Alone) {
    TextScreen text;
    ScreenPage& page = text.page();
    fill_pattern(page);
    set_color(text.screen, 15, 2, 0, kColorForeground | kColorBackground);
    // Taken before the "A" is printed, so the expected values below have to add the glyph
    // themselves.
    const std::vector<uint8_t> before = page.pixels;
    locate(text.screen, 29, 1, 0, 0, 0, kLocateRow | kLocateColumn);
    print_text(text.screen, "A", true);

    auto before_at = [&](int x, int y) { return before[static_cast<size_t>(y) * kPageWidth + x]; };
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < kPageWidth; ++x) {
            int expected;
            if (y < 27 * 16) {
                expected = before_at(x, y + 16);  // rows 2-28 moved up
            } else if (y < 28 * 16) {
                expected = before_at(x, y + 16);  // row 29, with the "A" painted on it
                if (x < 8) {
                    // The "A" was painted on row 29, at y 448-463, and the scroll carried it to y
                    // 432-447. Subtracting 27 * 16 gives the font row, and its clear pixels show
                    // background 2.
                    bool set = glyph_rows(16, 'A')[y - 27 * 16] & (0x80 >> x);
                    expected = set ? 15 : 2;
                }
            } else if (y < 29 * 16) {
                expected = 2;  // the view's last row, blank in the background
            } else {
                expected = before_at(x, y);  // row 30 never moves
            }
            ASSERT_EQ(page.pixel(x, y), expected) << "pixel " << x << "," << y;
        }
    }
    expect_cursor(page, {29, 1, 0}, "after the scroll");
}

// A text page of 25 rows scrolls rows 1-24 and keeps row 25. A row is 160 bytes, so row 24 starts
// at 23 * 160.
TEST(NewLine, TextPageScrollsItsCells) {
    TextScreen text(0);
    ScreenPage& page = text.page();
    locate(text.screen, 2, 1, 0, 0, 0, kLocateRow | kLocateColumn);
    print_text(text.screen, "B", false);
    locate(text.screen, 25, 1, 0, 0, 0, kLocateRow | kLocateColumn);
    print_text(text.screen, "Z", false);
    locate(text.screen, 24, 1, 0, 0, 0, kLocateRow | kLocateColumn);
    print_text(text.screen, "Y", true);
    EXPECT_EQ(page.pixels[0], 'B') << "row 2 moved to row 1";
    EXPECT_EQ(page.pixels[22 * 160], 'Y') << "row 24 moved to row 23";
    EXPECT_EQ(page.pixels[23 * 160], ' ') << "row 24 is blank";
    EXPECT_EQ(page.pixels[24 * 160], 'Z') << "row 25 stays";
    expect_cursor(page, {24, 1, 0}, "after the scroll");
}

TEST(PrintText, LineWrapAndHeldCursor) {
    const std::string eighty(80, 'x');
    struct Case {
        const char* name;
        std::string first;
        bool first_line_end;
        Cursor after_first;
        std::string second;  // printed next, unless null
        bool second_line_end;
        Cursor after_second;
    };
    // Filling a row and ending the line both lead to row 2, not row 3. A carriage return is not
    // merged with the line end in that way: "ab\r" goes to row 2 on the byte 13 and to row 3 on
    // the line end.
    const Case cases[] = {
        {"80 with line end", eighty, true, {2, 1, 0}, "", false, {2, 1, 0}},
        {"80 without line end", eighty, false, {1, 80, 1}, "", false, {1, 80, 1}},
        {"held, then the empty print", eighty, false, {1, 80, 1}, "", true, {2, 1, 0}},
        {"held, then a character", eighty, false, {1, 80, 1}, "B", false, {2, 2, 0}},
        {"81 without line end", eighty + "B", false, {2, 2, 0}, "", false, {2, 2, 0}},
        {"a text ending in 13 with line end", "ab\r", true, {3, 1, 0}, "", false, {3, 1, 0}},
        {"line feed alone", "\n", false, {2, 1, 0}, "", false, {2, 1, 0}},
    };
    for (const Case& c : cases) {
        TextScreen text;
        print_text(text.screen, c.first, c.first_line_end);
        expect_cursor(text.page(), c.after_first, std::string(c.name) + ": first print");
        // An empty text without a line end changes nothing, not even the held flag, so the cases
        // with no second print can go through this call as well.
        print_text(text.screen, c.second, c.second_line_end);
        expect_cursor(text.page(), c.after_second, std::string(c.name) + ": second print");
        if (c.second == "B") {
            EXPECT_EQ(text_at(text.page(), 2, 1, 1), "B") << c.name;
        }
    }
}

TEST(PrintText, TheEightyFirstCharacterLandsOnTheNextRow) {
    TextScreen text;
    // The 80th character stays in column 80, and only the "B" after it triggers the wrap.
    print_text(text.screen, std::string(80, 'x') + "B", false);
    EXPECT_EQ(text_at(text.page(), 1, 79, 2), "xx");
    EXPECT_EQ(text_at(text.page(), 2, 1, 2), "B ");
}

TEST(PrintText, TabStops) {
    struct Case {
        int from;
        bool line_end;
        Cursor after;
    };
    // Stops lie eight columns apart: 1, 9, 17 and on to 73. A tab moves to the next stop after the
    // cursor, so from 8 it goes one column and from 9 it goes eight. From 73 on there is no
    // further stop, so blanks run through column 80 and the cursor is held there, or moves to row
    // 2 when a line end follows.
    const Case cases[] = {
        {1, false, {1, 9, 0}},   {8, false, {1, 9, 0}},   {9, false, {1, 17, 0}},
        {70, false, {1, 73, 0}}, {73, false, {1, 80, 1}}, {80, false, {1, 80, 1}},
        {80, true, {2, 1, 0}},
    };
    for (const Case& c : cases) {
        TextScreen text;
        ScreenPage& page = text.page();
        std::fill(page.pixels.begin(), page.pixels.end(), 9);
        put_cursor(page, 1, c.from);
        print_text(text.screen, "\t", c.line_end);
        std::string context = "tab from column " + std::to_string(c.from);
        expect_cursor(page, c.after, context);
        // The tab paints up to the column before the new cursor. A held cursor, or one sent to row
        // 2 by the line end, means that the blanks reached column 80.
        int last_painted = c.after.held ? 80 : (c.after.row == 2 ? 80 : c.after.column - 1);
        for (int column = c.from; column <= last_painted; ++column) {
            EXPECT_TRUE(cell_shows(page, 1, column, ' ', 15, 0)) << context << " at " << column;
        }
        if (last_painted < 80) {
            // Columns count from 1, so x = last_painted * 8 is the first pixel of the column after
            // the last blank.
            EXPECT_EQ(page.pixel(last_painted * 8, 0), 9) << context << ": one blank too many";
        }
    }
}

TEST(PrintText, CursorControlBytes) {
    struct Case {
        const char* name;
        uint8_t code;
        Cursor from;
        Cursor after;
    };
    // The moves stay within the view, rows 1-29, and do not scroll at its corners. Row 30 lies
    // outside: right still works along it, but up does not lead back into the view. The carriage
    // return also moves down, from row 12 to row 13.
    const Case cases[] = {
        {"right", 28, {5, 10, 0}, {5, 11, 0}},
        {"right wraps without scrolling", 28, {5, 80, 0}, {6, 1, 0}},
        {"right stops at the view's last cell", 28, {29, 80, 0}, {29, 80, 0}},
        {"right on row 30", 28, {30, 79, 0}, {30, 80, 0}},
        {"left", 29, {5, 10, 0}, {5, 9, 0}},
        {"left wraps to the row above", 29, {5, 1, 0}, {4, 80, 0}},
        {"left stops at the view's first cell", 29, {1, 1, 0}, {1, 1, 0}},
        {"up", 30, {5, 10, 0}, {4, 10, 0}},
        {"up stops at the view's top", 30, {1, 10, 0}, {1, 10, 0}},
        {"up does nothing on row 30", 30, {30, 10, 0}, {30, 10, 0}},
        {"down", 31, {5, 10, 0}, {6, 10, 0}},
        {"down stops at the view's bottom", 31, {29, 10, 0}, {29, 10, 0}},
        {"home", 11, {12, 40, 0}, {1, 1, 0}},
        {"carriage return", 13, {12, 40, 0}, {13, 1, 0}},
    };
    for (const Case& c : cases) {
        TextScreen text;
        ScreenPage& page = text.page();
        put_cursor(page, c.from.row, c.from.column);
        std::fill(page.pixels.begin(), page.pixels.end(), 9);
        print_text(text.screen, std::string(1, static_cast<char>(c.code)), false);
        expect_cursor(page, c.after, c.name);
        EXPECT_EQ(std::count(page.pixels.begin(), page.pixels.end(), 9), 640 * 480)
            << c.name << ": a cursor move paints nothing";
    }
}

TEST(PrintText, FormFeedClearsThePage) {
    TextScreen text;
    ScreenPage& page = text.page();
    fill_pattern(page);
    set_color(text.screen, 15, 3, 0, kColorForeground | kColorBackground);
    put_cursor(page, 10, 10);
    // A hex escape takes in every hex digit that follows, so the letter after \x0c must not be one
    // of A-F; Z ends the escape.
    print_text(text.screen, "\x0cZ", false);
    EXPECT_TRUE(cell_shows(page, 1, 1, 'Z', 15, 3)) << "printed after the clear, at the top";
    for (int y = 0; y < 480; ++y) {
        // The first sixteen pixel rows start at x 8 to leave out the cell holding the "Z".
        for (int x = y < 16 ? 8 : 0; x < 640; ++x) {
            ASSERT_EQ(page.pixel(x, y), 3) << "pixel " << x << "," << y;
        }
    }
    expect_cursor(page, {1, 2, 0}, "after the clear and one glyph");
}

TEST(PrintText, NothingHappensWhileAnErrorIsPending) {
    TextScreen text;
    text.errors.raise(kOverflow);
    print_text(text.screen, "ABC", true);
    locate(text.screen, 5, 5, 0, 0, 0, kLocateRow | kLocateColumn);
    set_color(text.screen, 4, 0, 0, kColorForeground);
    clear_screen(text.screen, 0, 0, 0);
    expect_cursor(text.page(), {1, 1, 0}, "pending error");
    EXPECT_EQ(text.page().foreground, 15u);
    EXPECT_EQ(std::count(text.page().pixels.begin(), text.page().pixels.end(), 0), 640 * 480);
    // The refused calls must not replace or clear the error that was already pending.
    EXPECT_EQ(text.errors.code(), kOverflow);
}

TEST(MakeFit, StartsANewLineOnlyWhenTheItemWouldNotFit) {
    struct Case {
        const char* name;
        Cursor from;
        int length;
        Cursor after;
    };
    // An item fits when column + length - 1 is at most 80: ten characters from 71 end exactly at
    // 80, eleven would end at 81. In column 1 a new line would gain nothing, so even 200
    // characters stay. A held cursor stays too, since the next character wraps anyway.
    const Case cases[] = {
        {"10 from column 71 fits exactly", {4, 71, 0}, 10, {4, 71, 0}},
        {"11 from column 71", {4, 71, 0}, 11, {5, 1, 0}},
        {"column 1 never moves", {4, 1, 0}, 200, {4, 1, 0}},
        {"held cursor never moves", {4, 80, 1}, 5, {4, 80, 1}},
        {"2 from column 80", {4, 80, 0}, 2, {5, 1, 0}},
    };
    for (const Case& c : cases) {
        TextScreen text;
        ScreenPage& page = text.page();
        put_cursor(page, c.from.row, c.from.column);
        // Must follow put_cursor, which clears the flag.
        page.holding_cursor = static_cast<uint8_t>(c.from.held);
        make_fit(text.screen, std::string(static_cast<size_t>(c.length), 'x'));
        expect_cursor(page, c.after, c.name);
    }
}

TEST(MakeFit, TextPageCountsCells) {
    TextScreen text(0);
    put_cursor(text.page(), 3, 71);
    make_fit(text.screen, "0123456789");
    expect_cursor(text.page(), {3, 71, 0}, "fits");
    // The first call left the cursor at column 71, so this one starts from the same place with one
    // character more.
    make_fit(text.screen, "0123456789A");
    expect_cursor(text.page(), {4, 1, 0}, "does not fit");
}

TEST(NextPrintZone, ZoneStartsAndPadding) {
    struct Case {
        Cursor from;
        Cursor after;
    };
    // Zones start every 14 columns, and the last one a comma can reach is 57. From 57 on the step
    // goes to column 80, from 80 it paints one blank and holds the cursor, and from a held cursor
    // it moves to the next row.
    const Case cases[] = {
        {{1, 1, 0}, {1, 15, 0}},  {{1, 15, 0}, {1, 29, 0}}, {{1, 45, 0}, {1, 57, 0}},
        {{1, 57, 0}, {1, 80, 0}}, {{1, 60, 0}, {1, 80, 0}}, {{1, 79, 0}, {1, 80, 0}},
        {{1, 80, 0}, {1, 80, 1}}, {{1, 80, 1}, {2, 1, 0}},
    };
    for (const Case& c : cases) {
        TextScreen text;
        ScreenPage& page = text.page();
        std::fill(page.pixels.begin(), page.pixels.end(), 9);
        put_cursor(page, c.from.row, c.from.column);
        page.holding_cursor = static_cast<uint8_t>(c.from.held);
        next_print_zone(text.screen);
        std::string context =
            "from column " + std::to_string(c.from.column) + (c.from.held ? " held" : "");
        expect_cursor(page, c.after, context);
        // A held cursor only wraps and paints nothing. A step that ends held painted the single
        // cell at column 80. Otherwise the blanks fill the distance moved, for example 12 from
        // column 45 to 57.
        int painted = c.from.held ? 0 : (c.after.held ? 1 : c.after.column - c.from.column);
        for (int column = 1; column <= 80; ++column) {
            bool blank = column >= c.from.column && column < c.from.column + painted;
            // The top left pixel of a cell is enough here: a painted blank turns it from 9 to 0.
            EXPECT_EQ(page.pixel((column - 1) * 8, 0), blank ? 0 : 9)
                << context << " at " << column;
        }
    }
}

TEST(NextPrintZone, WorksEvenWhileAnErrorIsPending) {
    // The print list skips it then; on its own it must still end.
    TextScreen text;
    text.errors.raise(kIllegalFunctionCall);
    put_cursor(text.page(), 1, 45);
    next_print_zone(text.screen);
    expect_cursor(text.page(), {1, 57, 0}, "pending error");
}

TEST(Locate, AcceptedAndRefusedPositions) {
    struct Case {
        const char* name;
        int32_t row, column, visible, first, last;
        uint32_t passed;
        bool accepted;
        Cursor after;
    };
    const uint32_t both = kLocateRow | kLocateColumn;
    // Values whose bit is missing from passed are ignored, so "row alone" is accepted with column
    // 0 and keeps column 7. Setting a position drops the held flag, setting only the cursor's look
    // keeps it, and a refused call leaves both position and flag as they were.
    const Case cases[] = {
        {"row 30, column 1", 30, 1, 0, 0, 0, both, true, {30, 1, 0}},
        {"row 1, column 80", 1, 80, 0, 0, 0, both, true, {1, 80, 0}},
        {"row alone", 12, 0, 0, 0, 0, kLocateRow, true, {12, 7, 0}},
        {"column alone", 0, 33, 0, 0, 0, kLocateColumn, true, {5, 33, 0}},
        {"cursor shape", 0, 0, 1, 0, 31, kLocateVisible | kLocateShape, true, {5, 7, 1}},
        {"row 31", 31, 0, 0, 0, 0, kLocateRow, false, {5, 7, 1}},
        {"row 0", 0, 0, 0, 0, 0, kLocateRow, false, {5, 7, 1}},
        {"row -1", -1, 0, 0, 0, 0, kLocateRow, false, {5, 7, 1}},
        {"column 0", 5, 0, 0, 0, 0, both, false, {5, 7, 1}},
        {"column 81", 5, 81, 0, 0, 0, both, false, {5, 7, 1}},
        {"visibility 2", 5, 1, 2, 0, 0, both | kLocateVisible, false, {5, 7, 1}},
        {"shape line 32", 5, 1, 0, 0, 32, both | kLocateShape, false, {5, 7, 1}},
    };
    for (const Case& c : cases) {
        TextScreen text;
        ScreenPage& page = text.page();
        put_cursor(page, 5, 7);
        // Starting held lets the expected cursors show whether a call reset the flag or left it
        // alone.
        page.holding_cursor = 1;
        locate(text.screen, c.row, c.column, c.visible, c.first, c.last, c.passed);
        EXPECT_EQ(text.errors.code(), c.accepted ? 0 : kIllegalFunctionCall) << c.name;
        expect_cursor(page, c.after, c.name);
    }
}

TEST(Locate, CursorShapeGoesToThePage) {
    TextScreen text(0);
    locate(text.screen, 0, 0, 1, 6, 7, kLocateVisible | kLocateShape);
    EXPECT_EQ(text.page().cursor_visible, 1);
    EXPECT_EQ(text.page().cursor_first_line, 6);
    EXPECT_EQ(text.page().cursor_last_line, 7);
}

// With startup_page_flag set, a row past 25 is no error but turns the 25-row page into one of 50
// rows. This happens once, as the flag is cleared by it.
TEST(Locate, StartupTextPageGrowsTo50Rows) {
    TextScreen text(0);
    ScreenPage& page = text.page();
    print_text(text.screen, "HI", false);
    locate(text.screen, 25, 80, 0, 0, 0, kLocateRow | kLocateColumn);
    print_text(text.screen, "Z", false);
    EXPECT_EQ(text.errors.code(), 0);

    text.screen.startup_page_flag = true;
    locate(text.screen, 40, 2, 0, 0, 0, kLocateRow | kLocateColumn);
    EXPECT_EQ(text.errors.code(), 0);
    EXPECT_FALSE(text.screen.startup_page_flag);
    EXPECT_EQ(page.height, 50);
    // The bottom row stays outside the view on the tall page as well.
    EXPECT_EQ(page.view_bottom_row, 49);
    ASSERT_EQ(page.pixels.size(), 80u * 50 * 2);
    EXPECT_EQ(page.pixels[0], 'H');
    EXPECT_EQ(page.pixels[2], 'I');
    // Row 25, column 80 is at (24 * 80 + 79) * 2 = 3998. The old cells keep their offsets because
    // the rows are still 80 cells wide; the new ones start at 4000 as blanks with attribute 7.
    EXPECT_EQ(page.pixels[3998], 'Z') << "the last of the first 4000 bytes is kept";
    EXPECT_EQ(page.pixels[4000], ' ');
    EXPECT_EQ(page.pixels[4001], 7);
    expect_cursor(page, {40, 2, 0}, "on the tall page");
}

TEST(Locate, StartupSwitchNeedsTheFlagAndAValidColumn) {
    TextScreen text(0);
    locate(text.screen, 40, 0, 0, 0, 0, kLocateRow);
    EXPECT_EQ(text.errors.code(), kIllegalFunctionCall) << "without the start-up flag";
    EXPECT_EQ(text.page().height, 25);

    // The earlier error has to be cleared first: while one is pending, locate is skipped, and the
    // code read afterwards would be the old one.
    text.errors.clear();
    text.screen.startup_page_flag = true;
    locate(text.screen, 40, 81, 0, 0, 0, kLocateRow | kLocateColumn);
    EXPECT_EQ(text.errors.code(), kIllegalFunctionCall) << "bad column";
    EXPECT_EQ(text.page().height, 25) << "a refused locate changes nothing";
    EXPECT_TRUE(text.screen.startup_page_flag);

    text.errors.clear();
    // The flag is still set after the refused call above, so this refusal comes from the row limit
    // of 50 and not from a missing flag.
    locate(text.screen, 51, 0, 0, 0, 0, kLocateRow);
    EXPECT_EQ(text.errors.code(), kIllegalFunctionCall) << "row 51";
    EXPECT_EQ(text.page().height, 25);
}

TEST(SetColor, AcceptedAndRefusedColours) {
    struct Case {
        const char* name;
        int32_t foreground, background, border;
        uint32_t passed;
        bool accepted;
        uint32_t after_foreground, after_background;
    };
    const uint32_t both = kColorForeground | kColorBackground;
    // Both colours are checked before either is stored: with background 16 the valid foreground 4
    // is not taken over. The border bit is refused in this mode, and values whose bit is not
    // passed are ignored, even 99.
    const Case cases[] = {
        {"4", 4, 0, 0, kColorForeground, true, 4, 0},
        {"15 on 1", 15, 1, 0, both, true, 15, 1},
        {"background alone", 0, 7, 0, kColorBackground, true, 15, 7},
        {"nothing passed", 99, 99, 99, 0, true, 15, 0},
        {"16", 16, 0, 0, kColorForeground, false, 15, 0},
        {"-1", -1, 0, 0, kColorForeground, false, 15, 0},
        {"background 16", 4, 16, 0, both, false, 15, 0},
        {"a border", 4, 0, 1, kColorForeground | kColorBorder, false, 15, 0},
    };
    for (const Case& c : cases) {
        TextScreen text;
        set_color(text.screen, c.foreground, c.background, c.border, c.passed);
        EXPECT_EQ(text.errors.code(), c.accepted ? 0 : kIllegalFunctionCall) << c.name;
        EXPECT_EQ(text.page().foreground, c.after_foreground) << c.name;
        EXPECT_EQ(text.page().background, c.after_background) << c.name;
    }
}

TEST(SetColor, RedTextOnBlack) {
    TextScreen text;
    set_color(text.screen, 4, 0, 0, kColorForeground);
    print_text(text.screen, "HIT", false);
    // text_at matches glyphs only in the given colours, so letters printed in the default 15 would
    // read back as '?'.
    EXPECT_EQ(text_at(text.page(), 1, 1, 3, 4, 0), "HIT");
}

TEST(ClearScreen, NothingPassedClearsTheWholePage) {
    TextScreen text;
    ScreenPage& page = text.page();
    fill_pattern(page);
    set_color(text.screen, 15, 5, 0, kColorForeground | kColorBackground);
    put_cursor(page, 12, 40);
    page.holding_cursor = 1;
    page.graphics_x = 3;
    page.graphics_y = 4;
    page.turn_angle = 90;
    page.turn_scale = 2;
    clear_screen(text.screen, 0, 0, 0);
    EXPECT_EQ(std::count(page.pixels.begin(), page.pixels.end(), 5), 640 * 480);
    // Clearing moves the cursor home but keeps the held flag, so the "X" printed below goes to row
    // 2 and not to row 1.
    expect_cursor(page, {1, 1, 1}, "the held flag stays");
    // The graphics position returns to the centre of the 640 by 480 page, and the turn state to
    // angle 0 and scale 1.
    EXPECT_EQ(page.graphics_x, 320.0f);
    EXPECT_EQ(page.graphics_y, 240.0f);
    EXPECT_EQ(page.turn_angle, 0.0);
    EXPECT_EQ(page.turn_scale, 1.0);

    print_text(text.screen, "X", false);
    EXPECT_TRUE(cell_shows(page, 2, 1, 'X', 15, 5)) << "a held cursor starts the next row";
}

TEST(ClearScreen, KindsAndFillColour) {
    struct Case {
        const char* name;
        int32_t kind, fill;
        uint32_t passed;
        bool accepted;
        int top_pixel, row30_pixel;  // pixel (0, 0) and (0, 470) afterwards
        Cursor after;
    };
    const uint32_t both = kClearKind | kClearFill;
    // Kind 0 clears the page and homes the cursor, kind 1 clears it but leaves the cursor, and
    // kind 2 clears only the view, so row 30 keeps its 9. Without a fill the page's background, 2,
    // is used. A refused call leaves pixels and cursor alone.
    const Case cases[] = {
        {"kind 0 with fill", 0, 6, both, true, 6, 6, {1, 1, 0}},
        {"kind 1 with fill", 1, 6, both, true, 6, 6, {12, 40, 0}},
        {"kind 2 with fill", 2, 6, both, true, 6, 9, {1, 1, 0}},
        {"kind 2 alone", 2, 0, kClearKind, true, 2, 9, {1, 1, 0}},
        {"fill alone", 0, 7, kClearFill, true, 7, 7, {1, 1, 0}},
        {"kind 3", 3, 0, kClearKind, false, 9, 9, {12, 40, 0}},
        {"kind -1", -1, 0, kClearKind, false, 9, 9, {12, 40, 0}},
        {"fill 16", 0, 16, both, false, 9, 9, {12, 40, 0}},
    };
    for (const Case& c : cases) {
        TextScreen text;
        ScreenPage& page = text.page();
        std::fill(page.pixels.begin(), page.pixels.end(), 9);
        page.background = 2;
        put_cursor(page, 12, 40);
        clear_screen(text.screen, c.kind, c.fill, c.passed);
        EXPECT_EQ(text.errors.code(), c.accepted ? 0 : kIllegalFunctionCall) << c.name;
        EXPECT_EQ(page.pixel(0, 0), c.top_pixel) << c.name;
        // The view ends at y 463, since 29 rows of 16 pixels make 464; y 470 is in row 30.
        EXPECT_EQ(page.pixel(639, 463), c.top_pixel) << c.name;
        EXPECT_EQ(page.pixel(0, 470), c.row30_pixel) << c.name;
        EXPECT_EQ(page.background, 2u) << c.name << ": the fill does not become the background";
        expect_cursor(page, c.after, c.name);
    }
}

TEST(ClearScreen, TextPageGetsBlanksInTheColours) {
    TextScreen text(0);
    print_text(text.screen, "ABC", false);
    set_color(text.screen, 14, 1, 0, kColorForeground | kColorBackground);
    clear_screen(text.screen, 0, 0, 0);
    const ScreenPage& page = text.page();
    for (size_t cell = 0; cell < page.pixels.size(); cell += 2) {
        ASSERT_EQ(page.pixels[cell], ' ') << cell;
        // The attribute holds the background in the high four bits and the foreground in the low
        // four: 1 and 14 give 0x1E.
        ASSERT_EQ(page.pixels[cell + 1], 0x1E) << cell;
    }
    expect_cursor(page, {1, 1, 0}, "text page");
}

}  // namespace
