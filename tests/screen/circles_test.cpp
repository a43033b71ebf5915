#include "screen/circles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <utility>

namespace {

using Pixels = std::set<std::pair<int, int>>;  // (x, y) of every non-zero pixel

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kHalfPi = 1.5707963267948966;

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

struct Extents {
    int left = 1 << 30, top = 1 << 30, right = -(1 << 30), bottom = -(1 << 30);
};

Extents extents(const Pixels& pixels) {
    Extents e;
    for (auto [x, y] : pixels) {
        e.left = std::min(e.left, x);
        e.right = std::max(e.right, x);
        e.top = std::min(e.top, y);
        e.bottom = std::max(e.bottom, y);
    }
    return e;
}

struct CircleFixture : ::testing::Test {
    ConsoleFlags flags;
    ErrorState errors{flags};
    Screen screen{errors, flags};

    void SetUp() override { screen.set_screen_mode(12, 0, 0, 0, 1); }
    ScreenPage& page() { return screen.active(); }

    // The game's form: the colour only.
    void circle(double x, double y, double radius, int32_t colour = 4) {
        draw_circle(screen, x, y, radius, colour, 0, 0, 0, kCircleColour);
    }
    void arc(double x, double y, double radius, double start, double end) {
        draw_circle(screen, x, y, radius, 4, start, end, 0,
                    kCircleColour | kCircleStart | kCircleEnd);
    }
};

TEST_F(CircleFixture, SmallCirclesPixelForPixel) {
    struct Case {
        double radius;
        Pixels expected;
    };
    const Case cases[] = {
        {0, {{100, 100}}},
        {1, {{101, 100}, {100, 99}, {99, 100}, {100, 101}}},
        {2,
         {{98, 99},
          {98, 100},
          {98, 101},
          {102, 99},
          {102, 100},
          {102, 101},
          {99, 98},
          {100, 98},
          {101, 98},
          {99, 102},
          {100, 102},
          {101, 102}}},
    };
    for (const Case& c : cases) {
        clear_page(page());
        circle(100, 100, c.radius);
        EXPECT_EQ(set_pixels(page()), c.expected) << "radius " << c.radius;
    }
}

TEST_F(CircleFixture, RadiusFiftyCircleSpansItsDiameterAndIsOnePixelThin) {
    EXPECT_EQ(circle_steps_per_quarter(50), 79);
    circle(240, 400, 50, 12);
    Pixels pixels = set_pixels(page());
    Extents e = extents(pixels);
    EXPECT_EQ(e.left, 190);
    EXPECT_EQ(e.right, 290);
    EXPECT_EQ(e.top, 350);
    EXPECT_EQ(e.bottom, 450);
    EXPECT_TRUE(pixels.count({240, 350}));
    EXPECT_TRUE(pixels.count({290, 400}));
    EXPECT_EQ(page().pixel(240, 350), 12);
    // One pixel thin: every row holds exactly two runs' worth of ends, and no
    // pixel has both a horizontal and a vertical neighbour on the outline.
    for (auto [x, y] : pixels) {
        bool side = pixels.count({x - 1, y}) || pixels.count({x + 1, y});
        bool up_down = pixels.count({x, y - 1}) || pixels.count({x, y + 1});
        EXPECT_FALSE(side && up_down) << x << "," << y;
    }
    // Mirror symmetry about the centre.
    for (auto [x, y] : pixels) {
        EXPECT_TRUE(pixels.count({480 - x, y}) && pixels.count({x, 800 - y})) << x << "," << y;
    }
}

TEST_F(CircleFixture, CircleCentreRoundsHalfAwayButAPointRoundsToEven) {
    circle(100.5, 50, 0);
    EXPECT_EQ(set_pixels(page()), (Pixels{{101, 50}}));
    clear_page(page());
    plot_point(screen, 100.5f, 50, 8, kPointColour);
    EXPECT_EQ(set_pixels(page()), (Pixels{{100, 50}}));
}

TEST_F(CircleFixture, CircleStoresItsCentreAndColour) {
    page().foreground = 9;
    draw_circle(screen, 10.25, 20, 3, 0, 0, 0, 0, 0);
    EXPECT_EQ(page().graphics_x, 10.25f);
    EXPECT_EQ(page().graphics_y, 20.0f);
    EXPECT_EQ(page().draw_colour, 9u);
    EXPECT_EQ(page().pixel(13, 20), 9);

    // Relative to the cursor, with the colour masked.
    clear_page(page());
    page().graphics_x = 50;
    page().graphics_y = 60;
    draw_circle(screen, 5, -5, 0, 0x1C, 0, 0, 0, kCircleRelative | kCircleColour);
    EXPECT_EQ(set_pixels(page()), (Pixels{{55, 55}}));
    EXPECT_EQ(page().pixel(55, 55), 12);
}

TEST_F(CircleFixture, AspectSquashesOneAxis) {
    draw_circle(screen, 100, 100, 20, 4, 0, 0, 0.5, kCircleColour | kCircleAspect);
    Extents squashed = extents(set_pixels(page()));
    EXPECT_EQ(squashed.left, 80);
    EXPECT_EQ(squashed.right, 120);
    EXPECT_EQ(squashed.top, 90);
    EXPECT_EQ(squashed.bottom, 110);

    clear_page(page());
    draw_circle(screen, 100, 100, 20, 4, 0, 0, 2, kCircleColour | kCircleAspect);
    Extents narrowed = extents(set_pixels(page()));
    EXPECT_EQ(narrowed.left, 90);
    EXPECT_EQ(narrowed.right, 110);
    EXPECT_EQ(narrowed.top, 80);
    EXPECT_EQ(narrowed.bottom, 120);
}

TEST_F(CircleFixture, ArcsKeepToTheirAnglesAndWrappedArcsToTheRest) {
    // Counter-clockwise from the positive x axis: the upper right quarter.
    arc(100, 100, 20, 0, kHalfPi);
    Pixels quarter = set_pixels(page());
    EXPECT_TRUE(quarter.count({120, 100}));
    EXPECT_TRUE(quarter.count({100, 80}));
    for (auto [x, y] : quarter) {
        EXPECT_TRUE(x >= 99 && y <= 101) << x << "," << y;
    }
    // Start above end: everything but that quarter.
    clear_page(page());
    arc(100, 100, 20, kHalfPi, 0);
    Pixels rest = set_pixels(page());
    EXPECT_TRUE(rest.count({80, 100}));
    EXPECT_TRUE(rest.count({100, 120}));
    for (auto [x, y] : rest) {
        EXPECT_FALSE(x > 102 && y < 98) << x << "," << y;
    }
}

TEST_F(CircleFixture, NegativeAnglesAddRadiusLines) {
    // From -pi/2 (a radius line straight up) round to 2 pi.
    arc(100, 100, 10, -kHalfPi, 6.283185307179586);
    Pixels pixels = set_pixels(page());
    for (int y = 91; y <= 100; ++y) {
        EXPECT_TRUE(pixels.count({100, y})) << y;
    }
    // The line stops one short of the outline's top pixel, which the arc sets.
    EXPECT_TRUE(pixels.count({100, 90}));
    EXPECT_FALSE(pixels.count({105, 100})) << "no line to angle 0";
}

TEST_F(CircleFixture, AnglesBeyondTwoPiRaiseIllegalFunctionCall) {
    for (double angle : {7.0, -7.0, kNaN}) {
        errors.clear();
        clear_page(page());
        page().graphics_x = 1;
        arc(100, 100, 10, angle, 1);
        EXPECT_EQ(errors.code(), kIllegalFunctionCall) << angle;
        EXPECT_TRUE(set_pixels(page()).empty());
        EXPECT_EQ(page().graphics_x, 1.0f);
    }
    errors.clear();
    arc(100, 100, 10, 0, 6.283185307179586);
    EXPECT_FALSE(errors.pending());
}

TEST_F(CircleFixture, TextPageAndPendingErrorDrawNothing) {
    errors.raise(kOverflow);
    circle(100, 100, 10);
    plot_point(screen, 5, 5, 1, kPointColour);
    EXPECT_TRUE(set_pixels(page()).empty());
    EXPECT_EQ(page().graphics_x, 320.0f);

    errors.clear();
    screen.set_screen_mode(0, 0, 0, 0, 1);
    std::vector<uint8_t> before = page().pixels;
    circle(10, 10, 3);
    EXPECT_EQ(errors.code(), kIllegalFunctionCall);
    errors.clear();
    plot_point(screen, 1, 1, 1, kPointColour);
    EXPECT_EQ(errors.code(), kIllegalFunctionCall);
    EXPECT_EQ(page().pixels, before);
}

TEST_F(CircleFixture, PointsSetOnePixelOnThePageOnly) {
    plot_point(screen, 330, 158, 8, kPointColour);
    EXPECT_EQ(set_pixels(page()), (Pixels{{330, 158}}));
    EXPECT_EQ(page().pixel(330, 158), 8);
    EXPECT_EQ(page().graphics_x, 330.0f);
    EXPECT_EQ(page().graphics_y, 158.0f);

    clear_page(page());
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::pair<float, float> off_page[] = {
        {640, 0}, {0, 480}, {-1, 0}, {0, -0.6f}, {639.5f, 0}, {nan, 0}, {0, inf}, {-3e38f, 3e38f},
    };
    for (auto [x, y] : off_page) {
        plot_point(screen, x, y, 8, kPointColour);
    }
    EXPECT_TRUE(set_pixels(page()).empty());

    // Rounding ties to even, relative moves, and reset_point's background.
    plot_point(screen, 638.5f, 0.5f, 8, kPointColour);
    EXPECT_EQ(page().pixel(638, 0), 8);
    plot_point(screen, -8, 1, 0, kPointRelative);  // (630.5, 1.5), foreground 15
    EXPECT_EQ(page().pixel(630, 2), 15);
    page().background = 3;
    reset_point(screen, 0, 0, 0, 0);
    EXPECT_EQ(page().pixel(0, 0), 3);
    EXPECT_EQ(page().draw_colour, 3u);
}

TEST_F(CircleFixture, HugeCircleThroughThePageDrawsItsArc) {
    // Centre ten million pixels to the right: the arc through the page is a
    // straight column at x = 320.
    circle(1e7 + 320, 240, 1e7);
    Pixels pixels = set_pixels(page());
    for (int y = 0; y < 480; ++y) {
        EXPECT_TRUE(pixels.count({320, y})) << y;
    }
    EXPECT_EQ(pixels.size(), 480u);
}

// Centres far out, huge radii, NaN and infinities, drawn into a small view:
// each returns (no endless walk) and nothing lands outside the view.
TEST_F(CircleFixture, ExtremeCirclesStayInTheView) {
    struct Case {
        double x, y, radius;
    };
    const Case cases[] = {
        {150, 150, 1e30}, {1e30, 150, 1e30},   {-1e30, -1e30, 1e30},  {150, 150, kInf},
        {kInf, 150, 10},  {150, kInf, kInf},   {kNaN, 150, 10},       {150, 150, kNaN},
        {1e9, 1e9, 10},   {-1e9, 150, 1e9},    {150, 150, 1e7},       {1e15, 150, 1e15 - 150},
        {150, 150, -30},  {150, 1e300, 1e300}, {3e6, 150, 3e6 - 180}, {150, 150, 1e200},
    };
    ScreenPage& p = page();
    p.view_x1 = 100;
    p.view_y1 = 100;
    p.view_x2 = 200;
    p.view_y2 = 200;
    for (const Case& c : cases) {
        circle(c.x, c.y, c.radius);
        arc(c.x, c.y, c.radius, -6, -1);  // with radius lines, wrapped
        draw_circle(screen, c.x, c.y, c.radius, 4, 0, 0, 1e-9, kCircleColour | kCircleAspect);
    }
    Pixels pixels = set_pixels(p);
    for (auto [x, y] : pixels) {
        EXPECT_TRUE(x >= 100 && x <= 200 && y >= 100 && y <= 200) << x << "," << y;
    }
    EXPECT_TRUE(pixels.count({180, 150})) << "the circle of 3 million pixels crosses the view";
    EXPECT_TRUE(pixels.count({120, 150})) << "a negative radius counts as its size";
}

// The cached outlines against the walk, pixel for pixel: every radius up to
// 200 with a spread of arcs and aspects, drawn first inside the page (the
// outline is walked into the cache) and then again across its corner (taken
// from the cache and clipped).
TEST(CircleCache, OutlinesMatchTheWalkPixelForPixel) {
    ConsoleFlags flags;
    ErrorState errors{flags};
    Screen walked{errors, flags};
    Screen cached{errors, flags};
    walked.set_screen_mode(12, 0, 0, 0, 1);
    cached.set_screen_mode(12, 0, 0, 0, 1);
    CircleCache cache;
    struct Arc {
        double start, end;
    };
    const Arc arcs[] = {{0, 6.283185307179586},   {0, kHalfPi}, {kHalfPi, 0.3}, {1, 5}, {-1, -4},
                        {6.27, 6.283185307179586}};
    const double aspects[] = {-2, 0.25, 0.5, 1.5, 3, -0.5};
    const std::pair<double, double> centres[] = {{320, 240}, {3.5, 470}};
    int compared = 0;
    for (int radius = 0; radius <= 200; ++radius) {
        for (const Arc& arc : arcs) {
            for (double aspect : aspects) {
                // An aspect of -2 stands for none given: the page's own.
                const uint32_t passed = kCircleColour | kCircleStart | kCircleEnd |
                                        (aspect == -2 ? 0u : uint32_t{kCircleAspect});
                for (auto [x, y] : centres) {
                    // Both pages take the same circles, each in the next
                    // colour, so they stay equal without a clear between.
                    const int32_t colour = 1 + compared % 15;
                    draw_circle(walked, x, y, radius, colour, arc.start, arc.end, aspect, passed);
                    draw_circle(cached, cache, x, y, radius, colour, arc.start, arc.end, aspect,
                                passed);
                    ASSERT_TRUE(cached.active().pixels == walked.active().pixels)
                        << "radius " << radius << ", arc " << arc.start << " to " << arc.end
                        << ", aspect " << aspect << ", centre " << x << "," << y;
                    ++compared;
                }
            }
        }
    }
    EXPECT_EQ(compared, 201 * 6 * 6 * 2);
    EXPECT_FALSE(errors.pending());
}

}  // namespace
