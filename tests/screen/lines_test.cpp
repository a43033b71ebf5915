/*
 * Draws lines, boxes and segments into in-memory pages and compares the pixels set with expected
 * ones. The fixture tests go through draw_line on a Screen in mode 12, so they also cover cursor,
 * colour, flags and errors; the DrawingSteps tests call draw_segment and fill_rect on a bare
 * ScreenPage whose size, view and pixels they fill in first. Expected pixels come from small set
 * builders or from a plain walk that adds a float slope. Drawing adds to what is on the page, so a
 * test that draws again clears the page or erases the pixels it has checked.
 */
#include "screen/lines.h"

#include "screen/geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace {

using Pixels = std::set<std::pair<int, int>>;  // (x, y) of every non-zero pixel

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Colour 0 counts as not drawn, so a test must draw in another colour to be seen here. The set
// holds positions only; colours are checked separately through page().pixel.
Pixels set_pixels(const ScreenPage& page) {
    Pixels out;
    for (int y = 0; y < page.height; ++y) {
        for (int x = 0; x < page.width; ++x) {
            if (page.pixel(x, y) != 0) {
                out.insert({x, y});
            }
        }
    }
    return out;
}

// Both ends are included, and x_from greater than x_to gives an empty set rather than a reversed
// row.
Pixels row(int y, int x_from, int x_to) {
    Pixels out;
    for (int x = x_from; x <= x_to; ++x) {
        out.insert({x, y});
    }
    return out;
}

Pixels column(int x, int y_from, int y_to) {
    Pixels out;
    for (int y = y_from; y <= y_to; ++y) {
        out.insert({x, y});
    }
    return out;
}

// Pixels that parts share are kept once. The border of the box 10..60 by 10..20 is 51 + 51 + 11 +
// 11 pixels less the 4 shared corners, so 120.
Pixels joined(std::initializer_list<Pixels> parts) {
    Pixels out;
    for (const Pixels& part : parts) {
        out.insert(part.begin(), part.end());
    }
    return out;
}

// Each TEST_F gets a new fixture object, so the cursor, view and pending errors of one test don't
// reach the next.
struct LineFixture : ::testing::Test {
    ConsoleFlags flags;
    // Members are built in the order declared: errors takes flags, and screen takes both, so this
    // order must stay.
    ErrorState errors{flags};
    Screen screen{errors, flags};

    // The expectations below count on the page this gives: 640 by 480 pixels, columns 0..639 and
    // rows 0..479, with four colour bits.
    void SetUp() override { screen.set_screen_mode(12, 0, 0, 0, 1); }
    ScreenPage& page() { return screen.active(); }

    // The game's form: first point and colour given.
    void line(float x1, float y1, float x2, float y2, int32_t colour, int32_t box_mode) {
        draw_line(screen, x1, y1, x2, y2, colour, box_mode, 0, kLineFirstPoint | kLineColour);
    }
};

TEST_F(LineFixture, HorizontalLineSetsEveryPixelAndMovesTheCursorToItsEnd) {
    line(300, 230, 340, 230, 14, kBoxNone);
    EXPECT_EQ(set_pixels(page()), row(230, 300, 340));
    EXPECT_EQ(page().pixel(300, 230), 14);
    EXPECT_EQ(page().graphics_x, 340.0f);
    EXPECT_EQ(page().graphics_y, 230.0f);
    EXPECT_EQ(page().draw_colour, 14u);
}

TEST_F(LineFixture, ShallowLineRoundsTheAccumulatorHalfAwayFromZero) {
    line(0, 0, 5, 2, 15, kBoxNone);
    // The slope is 2/5, so y runs 0, 0.4, 0.8, 1.2, 1.6, 2.0 and rounds to 0, 0, 1, 1, 2, 2.
    EXPECT_EQ(set_pixels(page()), (Pixels{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}));
}

TEST_F(LineFixture, LinesRunTheSameWayWhicheverEndComesFirst) {
    // Steep, reversed and diagonal lines walk from the first end.
    line(2, 5, 0, 0, 15, kBoxNone);
    // Here y is the longer axis and x falls by 0.4 per row: 2, 1.6, 1.2, 0.8, 0.4, 0 rounds to 2,
    // 2, 1, 1, 0, 0.
    EXPECT_EQ(set_pixels(page()), (Pixels{{2, 5}, {2, 4}, {1, 3}, {1, 2}, {0, 1}, {0, 0}}));
    clear_page(page());
    line(3, 3, 0, 0, 15, kBoxNone);
    EXPECT_EQ(set_pixels(page()), (Pixels{{0, 0}, {1, 1}, {2, 2}, {3, 3}}));
}

TEST_F(LineFixture, SinglePointLineSetsThatPixel) {
    line(7, 9, 7, 9, 3, kBoxNone);
    EXPECT_EQ(set_pixels(page()), (Pixels{{7, 9}}));
}

TEST_F(LineFixture, BoxOutlineSetsOnlyTheBorderIncludingBothCorners) {
    line(10, 10, 60, 20, 2, kBoxOutline);
    EXPECT_EQ(set_pixels(page()),
              joined({row(10, 10, 60), row(20, 10, 60), column(10, 10, 20), column(60, 10, 20)}));
    EXPECT_EQ(page().pixel(60, 20), 2);
}

TEST_F(LineFixture, BoxOutlineWithNegativeRightEdgeKeepsTopAndBottomOnThePage) {
    line(10, 10, -8, 20, 2, kBoxOutline);
    // The right side at x = -8 is off the page and must vanish, not move to column 0. Only the top
    // and bottom are cut at column 0.
    EXPECT_EQ(set_pixels(page()), joined({row(10, 0, 10), row(20, 0, 10), column(10, 10, 20)}));
}

TEST_F(LineFixture, FilledBoxIsOrderedAndClampedToTheView) {
    line(11, 11, -9, 19, 5, kBoxFilled);
    Pixels expected;
    for (int y = 11; y <= 19; ++y) {
        expected.merge(row(y, 0, 11));
    }
    // The corners come right to left, so -9..11 has to be put in order before it is clamped to
    // 0..11. The rows 11..19 are already in order and on the page.
    EXPECT_EQ(set_pixels(page()), expected);
}

TEST_F(LineFixture, FilledBoxPastTheBottomEdgeStopsAtTheLastRow) {
    line(225, 400, 255, 480, 4, kBoxFilled);
    Pixels expected;
    for (int y = 400; y <= 479; ++y) {
        expected.merge(row(y, 225, 255));
    }
    EXPECT_EQ(set_pixels(page()), expected);
}

TEST_F(LineFixture, FilledBoxesOfEveryWidthCoverExactlyTheirColumns) {
    // Most of these widths sit at or right beside 16, 32 and 64, and 640 fills a whole row.
    for (int width : {1, 2, 15, 16, 17, 31, 32, 33, 48, 63, 64, 65, 200, 640}) {
        clear_page(page());
        // A 640-pixel box fits only from column 0; from column 5 it would end at 644 and be cut at
        // 639.
        int left = width == 640 ? 0 : 5;
        line(float(left), 3, float(left + width - 1), 4, 6, kBoxFilled);
        EXPECT_EQ(set_pixels(page()),
                  joined({row(3, left, left + width - 1), row(4, left, left + width - 1)}))
            << "width " << width;
    }
}

TEST_F(LineFixture, FilledBoxesOfAnyWidthUpToThreeHundredCoverExactlyTheirColumns) {
    for (int width = 1; width <= 300; ++width) {
        clear_page(page());
        line(7, 3, float(7 + width - 1), 5, 6, kBoxFilled);
        EXPECT_EQ(set_pixels(page()), joined({row(3, 7, 7 + width - 1), row(4, 7, 7 + width - 1),
                                              row(5, 7, 7 + width - 1)}))
            << "width " << width;
    }
}

// A solid outline is drawn straight to rows and columns; it must set the
// pixels of its four sides drawn as lines, clipped or not, whatever the
// order of its corners.
TEST_F(LineFixture, SolidOutlinesSetThePixelsOfTheirFourSides) {
    // A second screen with its own flags and errors holds the box drawn as four lines, so that the
    // two pages can be compared whole.
    ConsoleFlags side_flags;
    ErrorState side_errors{side_flags};
    Screen sides{side_errors, side_flags};
    sides.set_screen_mode(12, 0, 0, 0, 1);
    // The fixed seed repeats the same boxes on every run with the same library, so a failure can
    // be reproduced.
    std::mt19937 random(4);
    std::uniform_real_distribution<float> across(-40, 680);
    std::uniform_real_distribution<float> down(-40, 520);
    const InclusiveRect views[] = {{0, 0, 639, 479}, {100, 50, 300, 200}};
    for (int n = 0; n < 20000; ++n) {
        const InclusiveRect& view = views[n % 2];
        // Both pages need the same view and a clean start in each round, or the comparison below
        // would show leftovers from the round before.
        for (ScreenPage* p : {&page(), &sides.active()}) {
            clear_page(*p);
            p->view_x1 = view.left;
            p->view_y1 = view.top;
            p->view_x2 = view.right;
            p->view_y2 = view.bottom;
        }
        // Whole corners half the time, so that degenerate boxes come up.
        float x1 = across(random), y1 = down(random), x2 = across(random), y2 = down(random);
        if (n % 4 < 2) {
            // Rounding x / 64 and multiplying by 8 leaves multiples of 8 from -8 to 88: 100
            // becomes 1.56, then 2, then 16. With so few values the two corners often share a row
            // or column.
            x1 = std::round(x1 / 64) * 8;
            y1 = std::round(y1 / 64) * 8;
            x2 = std::round(x2 / 64) * 8;
            y2 = std::round(y2 / 64) * 8;
        }
        line(x1, y1, x2, y2, 2, kBoxOutline);
        const uint32_t mask = kLineFirstPoint | kLineColour;
        // The sides run round the box, each starting where the last one ended. Without kLineStyle
        // in the mask the style argument 0 is not used and the lines are solid.
        draw_line(sides, x1, y1, x2, y1, 2, kBoxNone, 0, mask);
        draw_line(sides, x2, y1, x2, y2, 2, kBoxNone, 0, mask);
        draw_line(sides, x2, y2, x1, y2, 2, kBoxNone, 0, mask);
        draw_line(sides, x1, y2, x1, y1, 2, kBoxNone, 0, mask);
        ASSERT_TRUE(page().pixels == sides.active().pixels)
            << "(" << x1 << "," << y1 << ")-(" << x2 << "," << y2 << ") in view " << n % 2;
    }
}

// Boxes round their edges differently from the running coordinate of a line: a tie goes to the
// even neighbour, so 10.5 gives column 10 and 11.5 gives 12, where half away from zero would give
// 11 and 12.
TEST_F(LineFixture, BoxEdgesRoundToTheNearestPixelWithTiesToEven) {
    struct Case {
        float x;
        int pixel;
    };
    for (Case c : {Case{10.5f, 10}, Case{11.5f, 12}, Case{-0.5f, 0}, Case{12.49f, 12},
                   Case{12.51f, 13}, Case{2.5f, 2}}) {
        clear_page(page());
        line(c.x, 5, c.x, 5, 1, kBoxFilled);
        EXPECT_EQ(set_pixels(page()), (Pixels{{c.pixel, 5}})) << "x = " << c.x;
    }
    clear_page(page());
    line(10.5f, 0, 20, 0, 1, kBoxFilled);
    line(11.5f, 2, 20, 2, 1, kBoxFilled);
    EXPECT_EQ(set_pixels(page()), joined({row(0, 10, 20), row(2, 12, 20)}));
}

// 0.49999999999999994 is the largest double below 0.5; adding 0.5 to it rounds up to 1, so a plain
// floor of v + 0.5 would answer 1 instead of 0. The values from 2147483647.5 on need a result
// wider than a 32-bit integer.
TEST(PixelRounding, TiesGoToEvenOnBothSidesOfZeroAndFarOut) {
    struct Case {
        double v, expected;
    };
    for (Case c : {Case{10.5, 10}, Case{11.5, 12}, Case{-0.5, 0}, Case{-1.5, -2}, Case{-2.5, -2},
                   Case{0.49999999999999994, 0}, Case{-0.7, -1}, Case{2147483647.5, 2147483648.0},
                   Case{1e10 + 0.5, 1e10}, Case{1e10 + 1.5, 1e10 + 2}, Case{-1e10 - 0.5, -1e10},
                   Case{1e300, 1e300}}) {
        EXPECT_EQ(round_half_even(c.v), c.expected) << c.v;
    }
    EXPECT_TRUE(std::isnan(round_half_even(kNaN)));
    EXPECT_EQ(round_half_even(-kInf), -kInf);
}

// The float overload is held to the double one. 8388607.5 is the largest float with a fraction,
// and from 8388608 on each float is already whole. Equality treats 0 and -0 alike, so the sign of
// a zero result is not checked.
TEST(PixelRounding, SinglesRoundAsTheirDoublesDo) {
    const float kFloatNaN = std::numeric_limits<float>::quiet_NaN();
    const float kFloatInf = std::numeric_limits<float>::infinity();
    for (float v : {0.0f,        -0.0f,       0.5f,         -0.5f, 1.5f,   -1.5f,  2.5f,
                    -2.5f,       0.49999997f, -0.50000006f, 10.5f, 11.5f,  479.5f, 8388607.5f,
                    -8388607.5f, 8388608.0f,  16777215.0f,  3e9f,  -3e38f, 1e-40f, -kFloatInf}) {
        EXPECT_EQ(round_half_even(v), round_half_even(double(v))) << v;
    }
    EXPECT_TRUE(std::isnan(round_half_even(kFloatNaN)));
    std::mt19937 random(7);
    std::uniform_real_distribution<float> spread(-70000.0f, 70000.0f);
    for (int n = 0; n < 100000; ++n) {
        // Quarters and halves included, where the ties are.
        float v = n % 2 ? spread(random) : std::round(spread(random)) / 4;
        ASSERT_EQ(round_half_even(v), round_half_even(double(v))) << v;
    }
}

TEST_F(LineFixture, StyleStartsAtBitFifteenAndContinuesThroughAClippedStart) {
    draw_line(screen, 0, 0, 30, 0, 1, kBoxNone, 0xF0F0, kLineFirstPoint | kLineColour | kLineStyle);
    Pixels expected;
    for (int x = 0; x <= 30; ++x) {
        // 0xF0F0 is four bits on and four off, twice over, read from the top bit, so the pattern
        // repeats every 8 pixels.
        if (x % 8 < 4) {
            expected.insert({x, 0});
        }
    }
    EXPECT_EQ(set_pixels(page()), expected);

    // The first five pixels lie left of the page; the pattern goes on as if
    // they had been drawn.
    clear_page(page());
    draw_line(screen, -5, 3, 30, 3, 1, kBoxNone, 0xF0F0,
              kLineFirstPoint | kLineColour | kLineStyle);
    expected.clear();
    for (int x = 0; x <= 30; ++x) {
        // Pixel i of the line lies at x = i - 5. Column 0 is therefore pixel 5, in a gap, and the
        // next dash starts at column 3 with pixel 8.
        if ((x + 5) % 8 < 4) {
            expected.insert({x, 3});
        }
    }
    EXPECT_EQ(set_pixels(page()), expected);
}

TEST_F(LineFixture, EachOutlineSideStartsTheStyleAfresh) {
    draw_line(screen, 0, 0, 5, 5, 1, kBoxOutline, 0x8000,
              kLineFirstPoint | kLineColour | kLineStyle);
    // Only the first pixel of each side: the four corners.
    EXPECT_EQ(set_pixels(page()), (Pixels{{0, 0}, {5, 0}, {5, 5}, {0, 5}}));
}

TEST_F(LineFixture, ClippedDiagonalEntersAtTheCorner) {
    line(-10, -10, 20, 20, 1, kBoxNone);
    Pixels expected;
    for (int i = 0; i <= 20; ++i) {
        expected.insert({i, i});
    }
    EXPECT_EQ(set_pixels(page()), expected);
}

TEST_F(LineFixture, PassedBitsPickTheFirstPointTheRelativeEndsAndTheColour) {
    page().graphics_x = 100;
    page().graphics_y = 50;
    page().foreground = 9;
    // No first point: from the cursor; second point relative to it.
    draw_line(screen, 0, 0, 3, 0, 0, kBoxNone, 0, kLineSecondRelative);
    // Without kLineColour the colour argument 0 is ignored and foreground 9 draws. The end is the
    // cursor's x of 100 plus 3.
    EXPECT_EQ(set_pixels(page()), row(50, 100, 103));
    EXPECT_EQ(page().pixel(100, 50), 9);
    EXPECT_EQ(page().graphics_x, 103.0f);

    // First point relative to the cursor (103, 50), second relative to the first.
    clear_page(page());
    page().graphics_x = 103;
    page().graphics_y = 50;
    draw_line(screen, 2, 1, 0, 2, 7, kBoxNone, 0,
              kLineFirstPoint | kLineFirstRelative | kLineSecondRelative | kLineColour);
    // The first point is 103 + 2 = 105 across and 50 + 1 = 51 down; the second is 2 rows further,
    // at 53.
    EXPECT_EQ(set_pixels(page()), column(105, 51, 53));
    EXPECT_EQ(page().graphics_x, 105.0f);
    EXPECT_EQ(page().graphics_y, 53.0f);
}

// 0x1E has bit 4 set; keeping the low four bits leaves 0xE, which is 14, for lines and filled
// boxes alike.
TEST_F(LineFixture, ColourIsMaskedToTheModesFourBits) {
    line(0, 0, 3, 0, 0x1E, kBoxNone);
    line(0, 1, 3, 1, 0x1E, kBoxFilled);
    EXPECT_EQ(page().pixel(0, 0), 14);
    EXPECT_EQ(page().pixel(3, 1), 14);
}

TEST_F(LineFixture, UnknownBoxModeDrawsNothingButMovesTheCursor) {
    page().draw_colour = 3;
    line(10, 10, 20, 20, 12, 7);
    EXPECT_TRUE(set_pixels(page()).empty());
    // The draw colour set beforehand stays 3: the colour argument 12 is not stored for an unknown
    // mode, though the cursor still moves to the end given.
    EXPECT_EQ(page().draw_colour, 3u);
    EXPECT_EQ(page().graphics_x, 20.0f);
    EXPECT_EQ(page().graphics_y, 20.0f);
}

TEST_F(LineFixture, CursorKeepsTheUnroundedUnclippedEnd) {
    line(0, 0, 1000.25f, -3.5f, 1, kBoxNone);
    EXPECT_EQ(page().graphics_x, 1000.25f);
    EXPECT_EQ(page().graphics_y, -3.5f);
}

TEST_F(LineFixture, TextPageRaisesIllegalFunctionCallAndDrawsNothing) {
    screen.set_screen_mode(0, 0, 0, 0, 1);
    // A copy of the bytes is needed because a text page holds cells, not pixels, so set_pixels
    // can't be used on it.
    std::vector<uint8_t> before = page().pixels;
    line(0, 0, 10, 10, 1, kBoxFilled);
    EXPECT_EQ(errors.code(), kIllegalFunctionCall);
    EXPECT_EQ(page().pixels, before);
}

TEST_F(LineFixture, PendingErrorMakesDrawLineDoNothing) {
    errors.raise(kOverflow);
    line(0, 0, 10, 0, 1, kBoxNone);
    EXPECT_TRUE(set_pixels(page()).empty());
    // 320 is the cursor's x from SetUp, half the page width. The line would have moved it to 10,
    // so this shows that the call stopped before the cursor update.
    EXPECT_EQ(page().graphics_x, 320.0f);
    EXPECT_EQ(errors.code(), kOverflow);
}

TEST_F(LineFixture, FarLinesKeepTheirDirectionOnThePage) {
    // Both ends far out: the row is still drawn across the page.
    line(-1e30f, 240, 1e30f, 240, 1, kBoxNone);
    EXPECT_EQ(set_pixels(page()), row(240, 0, 639));

    // One end far out: the slope 1/10 is kept, as if it had been drawn whole.
    clear_page(page());
    // Clamping x and y separately would bend this line. With the slope kept, column 300 is 200
    // columns on and 20 rows down, at 120, and column 600 is 50 rows down, at 150.
    line(100, 100, 1e12f, 1e11f, 1, kBoxNone);
    EXPECT_EQ(page().pixel(100, 100), 1);
    EXPECT_EQ(page().pixel(300, 120), 1);
    EXPECT_EQ(page().pixel(600, 150), 1);

    clear_page(page());
    line(100, 10, kInf, 10, 1, kBoxNone);
    EXPECT_EQ(set_pixels(page()), row(10, 100, 639));

    clear_page(page());
    line(-1e30f, -1e30f, 1e30f, 1e30f, 1, kBoxFilled);
    // Both corners are off the page on opposite sides, so clamping must leave the whole page
    // filled.
    EXPECT_EQ(set_pixels(page()).size(), 640u * 480u);
}

// Extreme and invalid ends, drawn into a small view: nothing may land
// outside it, and nothing may hang or crash.
TEST_F(LineFixture, NoEndsReachOutsideTheView) {
    const float far = 3.0e38f;
    struct Case {
        float x1, y1, x2, y2;
    };
    const Case cases[] = {
        {kNaN, 0, 10, 10},
        {0, kNaN, 10, 10},
        {0, 0, kNaN, kNaN},
        {-kInf, -kInf, kInf, kInf},
        {kInf, 0, -kInf, 0},
        {0, kInf, 0, -kInf},
        {-far, -far, far, far},
        {far, -far, -far, far},
        {-far, 15, far, 15},
        {15, -far, 15, far},
        {-1e9f, 12, 1e9f, 13},
        {2147483648.0f, 15, -2147483648.0f, 16},
        {0, 0, 639, 479},
        {639, 0, 0, 479},
        {-50, 15, 15, -50},
        {25, 25, 5, 5},
        {14.5f, -1e20f, 15.5f, 1e20f},
    };
    ScreenPage& p = page();
    p.view_x1 = 10;
    p.view_y1 = 10;
    p.view_x2 = 20;
    p.view_y2 = 20;
    // The page is not cleared between cases, so the check afterwards covers the union of
    // everything drawn in all three box modes.
    for (int box_mode : {kBoxNone, kBoxOutline, kBoxFilled}) {
        for (const Case& c : cases) {
            line(c.x1, c.y1, c.x2, c.y2, 15, box_mode);
        }
    }
    for (auto [x, y] : set_pixels(p)) {
        EXPECT_TRUE(x >= 10 && x <= 20 && y >= 10 && y <= 20) << x << "," << y;
    }
    // Without this the test would also pass if nothing at all were drawn.
    EXPECT_FALSE(set_pixels(p).empty());
}

// draw_segment and fill_rect on a page of their own, whatever the ends and
// even with a view larger than the page.
TEST(DrawingSteps, StayOnTheirPage) {
    ScreenPage p;
    p.width = 8;
    p.height = 6;
    p.pixels.assign(48, 0);
    p.view_x1 = -100;
    p.view_y1 = -100;
    p.view_x2 = 5000;
    p.view_y2 = 5000;
    // These values lie before, on and just past the edges of the 8 by 6 page. The distance from
    // INT_MIN to INT_MAX does not fit an int, so clipping has to use wider arithmetic.
    const int ends[] = {INT_MIN, -1000, -1, 0, 3, 7, 8, 5000, INT_MAX};
    for (int x1 : ends) {
        for (int y2 : ends) {
            draw_segment(p, x1, 2, 4, y2, 1, 0xFFFF);
            draw_segment(p, x1, y2, y2, x1, 1, 0xAAAA);
        }
    }
    fill_rect(p, -1e30f, 2, 1e30f, 3, 2);
    fill_rect(p, kNaN, 0, 3, 3, 3);
    EXPECT_EQ(p.pixels.size(), 48u);
    EXPECT_EQ(p.pixel(7, 2), 2);
    // The NaN box drawn last covers rows 0 to 3 in colour 3. This pixel must keep the 2 of the
    // earlier fill, so NaN can't be taken as column 0.
    EXPECT_EQ(p.pixel(0, 3), 2);

    // A text page has no pixels to draw on.
    ScreenPage text;
    text.text_only = 1;
    text.width = 4;
    text.height = 2;
    text.bytes_per_pixel = 2;
    // Two bytes for each of the 4 by 2 cells make 16 bytes.
    text.pixels.assign(16, 32);
    draw_segment(text, 0, 0, 3, 1, 1, 0xFFFF);
    fill_rect(text, 0, 0, 3, 1, 1);
    EXPECT_EQ(text.pixels, std::vector<uint8_t>(16, 32));
}

TEST(DrawingSteps, SegmentsFollowTheGivenViewNotTheWholePage) {
    ScreenPage p;
    p.width = 10;
    p.height = 10;
    p.pixels.assign(100, 0);
    p.view_x1 = 2;
    p.view_y1 = 2;
    p.view_x2 = 6;
    p.view_y2 = 6;
    draw_segment(p, 0, 4, 9, 4, 1, 0xFFFF);
    fill_rect(p, 0, 8, 9, 9, 1);  // wholly below the view
    for (int x = 0; x < 10; ++x) {
        // The segment spans columns 0..9, but only those inside the view, 2..6, may be set.
        EXPECT_EQ(p.pixel(x, 4), (x >= 2 && x <= 6) ? 1 : 0) << x;
    }
    EXPECT_EQ(p.pixel(5, 8), 0);
}

}  // namespace

namespace {

// The plain walk: one single-precision addition per pixel.
std::vector<std::pair<int, int>> reference_segment(int ax, int ay, int bx, int by) {
    std::vector<std::pair<int, int>> out;
    int dx = std::abs(ax - bx);
    int dy = std::abs(ay - by);
    // With equal distances y is the longer axis. The pixels of an exact diagonal are the same
    // either way.
    bool x_major = dx > dy;
    int count = x_major ? dx : dy;
    int major = x_major ? ax : ay;
    int step = x_major ? (bx >= ax ? 1 : -1) : (by >= ay ? 1 : -1);
    // A single point has count 0, and dividing by it would make the slope NaN. The loop still runs
    // once and gives that point.
    float slope = count == 0
                      ? 0.0f
                      : static_cast<float>(x_major ? by - ay : bx - ax) / static_cast<float>(count);
    float t = static_cast<float>(x_major ? ay : ax);
    for (int i = 0; i <= count; ++i) {
        // Ties go away from zero. The 0.5 is added in double because in float 0.49999997 + 0.5
        // rounds up to 1 and would give the wrong pixel.
        int minor =
            static_cast<int>(t >= 0 ? std::trunc(double(t) + 0.5) : std::trunc(double(t) - 0.5));
        out.push_back(x_major ? std::pair{major, minor} : std::pair{minor, major});
        major += step;
        // Rounding errors build up over these additions, so start + i * slope could land on
        // another pixel near a tie. The code under test has to match this sum, not the exact line.
        t = t + slope;
    }
    return out;
}

// Lines from a few starts to every pixel of the page's border, against the
// plain walk: the same pixels, none more.
TEST(DrawingSteps, SegmentsMatchThePlainSinglePrecisionWalk) {
    ScreenPage p;
    p.width = 640;
    p.height = 480;
    p.pixels.assign(640 * 480, 0);
    p.view_x2 = 639;
    p.view_y2 = 479;
    std::vector<std::pair<int, int>> ends;
    for (int x = 0; x < 640; ++x) {
        ends.push_back({x, 0});
        ends.push_back({x, 479});
    }
    for (int y = 1; y < 479; ++y) {
        ends.push_back({0, y});
        ends.push_back({639, y});
    }
    // With 1280 ends on the top and bottom rows and 956 on the sides, these five starts make 11180
    // lines. The loop below repeats the 5 to recognise the last line.
    const std::pair<int, int> starts[] = {{0, 0}, {320, 240}, {13, 477}, {639, 1}, {100, 400}};
    int drawn = 0;
    int mismatches = 0;
    for (auto [sx, sy] : starts) {
        for (auto [ex, ey] : ends) {
            draw_segment(p, sx, sy, ex, ey, 1, 0xFFFF);
            for (auto [x, y] : reference_segment(sx, sy, ex, ey)) {
                // The counter goes up at each miss, but only the first five are reported, so one
                // broken rule doesn't flood the output.
                if (p.pixel(x, y) != 1 && mismatches++ < 5) {
                    ADD_FAILURE() << "(" << sx << "," << sy << ")-(" << ex << "," << ey
                                  << ") misses " << x << "," << y;
                }
                // Expected pixels are erased once checked, so anything still set is extra. This
                // also leaves the page empty for the next line.
                p.pixel(x, y) = 0;
            }
            // Scanning 307200 bytes after each line would be slow, so it is done every 32 lines
            // and after the last. An extra pixel may thus come from any line since the previous
            // scan.
            if (++drawn % 32 == 0 || drawn == 5 * int(ends.size())) {
                bool clean =
                    std::all_of(p.pixels.begin(), p.pixels.end(), [](uint8_t v) { return v == 0; });
                ASSERT_TRUE(clean)
                    << "extra pixels near line " << drawn << " to (" << ex << "," << ey << ")";
            }
        }
    }
    EXPECT_EQ(mismatches, 0);

    // A pattern picks pixel i of the walk by bit 15 - i mod 16.
    const uint16_t style = 0xB5A3;
    int styled = 0;
    for (auto [ex, ey] : ends) {
        draw_segment(p, 320, 240, ex, ey, 1, style);
        std::vector<std::pair<int, int>> walk = reference_segment(320, 240, ex, ey);
        for (size_t i = 0; i < walk.size(); ++i) {
            auto [x, y] = walk[i];
            // 0xB5A3 starts 1011 in binary, so pixel 0 is on, pixel 1 off, pixels 2 and 3 on, and
            // pixel 16 begins the pattern again.
            bool wanted = (style >> (15 - i % 16)) & 1;
            if (wanted && p.pixel(x, y) != 1 && mismatches++ < 5) {
                ADD_FAILURE() << "styled line to (" << ex << "," << ey << ") misses " << x << ","
                              << y;
            }
            // Pixels in a gap are left as they are, so one drawn by mistake stays on the page and
            // fails the scan below.
            if (wanted) {
                p.pixel(x, y) = 0;
            }
        }
        if (++styled % 16 == 0 || styled == int(ends.size())) {
            ASSERT_TRUE(
                std::all_of(p.pixels.begin(), p.pixels.end(), [](uint8_t v) { return v == 0; }))
                << "extra pixels near the styled line to (" << ex << "," << ey << ")";
        }
    }
    EXPECT_EQ(mismatches, 0);
}

}  // namespace

namespace {

// A million random segments, many clipped, half of them styled, against the
// plain walk of their clipped ends: one single-precision addition per pixel,
// the minor coordinate held within the ends, pixel i written when bit
// 15 - (skip + i) mod 16 of the style is set. The same pixels, none more.
TEST(DrawingSteps, RandomSegmentsMatchThePlainWalkClippedAndStyled) {
    ScreenPage p;
    p.width = 640;
    p.height = 480;
    p.pixels.assign(640 * 480, 0);
    const std::vector<uint8_t> blank = p.pixels;
    std::mt19937 random(19);
    // The ranges reach half a page beyond each edge, so segments are cut at either end, at both,
    // or miss the page altogether.
    std::uniform_int_distribution<int> across(-320, 959);
    std::uniform_int_distribution<int> down(-240, 719);
    std::uniform_int_distribution<int> any_style(0, 0xFFFF);
    const InclusiveRect views[] = {{0, 0, 639, 479}, {37, 21, 600, 459}};
    int mismatches = 0;
    for (int n = 0; n < 1'000'000 && mismatches == 0; ++n) {
        // The view changes with n mod 3 and the style with n mod 2, so both views meet solid and
        // styled segments.
        const InclusiveRect& view = views[n % 3 == 2 ? 1 : 0];
        p.view_x1 = view.left;
        p.view_y1 = view.top;
        p.view_x2 = view.right;
        p.view_y2 = view.bottom;
        Point a{across(random), down(random)};
        Point b{across(random), down(random)};
        const uint16_t style = n % 2 ? static_cast<uint16_t>(any_style(random)) : 0xFFFF;
        // This must come before clip_segment, which moves a and b in place: draw_segment has to be
        // given the unclipped ends.
        draw_segment(p, a.x, a.y, b.x, b.y, 1, style);
        int64_t skip = 0;
        // The clipped ends and the skipped count come from clip_segment itself, so the walk and
        // the style are what is compared here. When it finds nothing inside, no pixel is erased,
        // and one drawn anyway shows up in the comparison with the blank page.
        if (clip_segment(view, a, b, skip)) {
            const int dx = std::abs(a.x - b.x);
            const int dy = std::abs(a.y - b.y);
            const bool x_major = dx > dy;
            const int count = x_major ? dx : dy;
            const int minor_start = x_major ? a.y : a.x;
            const int minor_end = x_major ? b.y : b.x;
            const float slope =
                count == 0 ? 0.0f : float(minor_end - minor_start) / static_cast<float>(count);
            const int step = x_major ? (b.x >= a.x ? 1 : -1) : (b.y >= a.y ? 1 : -1);
            int major = x_major ? a.x : a.y;
            float t = static_cast<float>(minor_start);
            for (int i = 0; i <= count; ++i, major += step, t = t + slope) {
                // Conversion truncates: t + 0.5 or t - 0.5 toward zero.
                const int minor =
                    std::clamp(static_cast<int>(t >= 0 ? double(t) + 0.5 : double(t) - 0.5),
                               std::min(minor_start, minor_end), std::max(minor_start, minor_end));
                const auto [x, y] = x_major ? std::pair{major, minor} : std::pair{minor, major};
                // Skip counts the pixels cut off before the clipped start, so the pattern keeps
                // its place: with skip 5, pixel 3 is the eighth after the start of the line and
                // uses bit 7.
                if (((style >> (15 - (skip + i) % 16)) & 1) == 0) {
                    continue;
                }
                if (p.pixel(x, y) != 1 && mismatches++ < 5) {
                    ADD_FAILURE() << "segment " << n << " misses " << x << "," << y;
                }
                p.pixel(x, y) = 0;
            }
        }
        // The whole page is compared once per 256 segments to save time, so the message can only
        // name the block in which an extra pixel appeared.
        if (n % 256 == 255 && p.pixels != blank) {
            ADD_FAILURE() << "extra pixels among segments " << n - 255 << " to " << n;
            // A non-zero count also ends the outer loop, since leftovers would spoil the segments
            // after it.
            ++mismatches;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

}  // namespace
