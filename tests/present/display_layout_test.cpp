/*
 * Checks the geometry that puts a 640x480 page on a surface: the starting factor, the picture's
 * rectangle in a window or in full screen, and the cycle of full-screen states. The last tests go
 * the other way, from a surface point to a page pixel, and check that first_surface_pixel agrees
 * with that mapping. The functions are called with plain sizes and no window, so the expected
 * values can be worked out by hand.
 */
#include "present/display_layout.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr Size kPage{640, 480};

std::string text(Size size) {
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

TEST(StartFactor, LargestWholeFactorWithin90PercentOfTheDesktop) {
    struct Case {
        int requested;
        Size desktop;
        int factor;
    };
    // A request of 0 lets the function choose. On 1920x1080 the limit is 1728x972, so factor 2
    // (1280x960) fits and factor 3 (1920x1440) does not. On 2560x1440 the height decides: 3 * 480
    // is 1440, above 1296.
    const Case
        cases[] =
            {
                {0, {1366, 768}, 1},  {0, {1024, 768}, 1},
                {0, {1920, 1080}, 2}, {0, {3840, 2160}, 4},
                {0, {2560, 1440}, 2}, {0, {320, 240}, 1},  // never below 1
                {0, {}, 1},                                // no desktop known
                {0, {8000, 8000}, 8},                      // no more than --scale allows
                {3, {3840, 2160}, 3}, {1, {1920, 1080}, 1},
                {3, {1920, 1080}, 2},  // a window larger than the desktop shrinks to fit it
                {8, {1280, 960}, 2},   // the whole desktop, not 90 % of it, for a factor asked for
                {5, {}, 5},
            };
    for (const Case& c : cases) {
        EXPECT_EQ(start_factor(c.requested, kPage, c.desktop), c.factor)
            << "asked " << c.requested << " on " << text(c.desktop);
    }
}

TEST(PlacePage, WindowFollowsThePageUntilResized) {
    struct Case {
        const char* what;
        WindowChoice choice;
        Placement placement;
    };
    const Size desktop{1920, 1080};
    // The picture is centred by halving what is left over: in 1400x1000, factor 2 leaves 120 and
    // 40, hence the offset 60,20. The same sum goes negative for a window smaller than the page:
    // (500 - 640) / 2 is -70, and the picture keeps its full size while its edges fall outside the
    // surface.
    const Case cases[] = {
        {"start", {}, {{1280, 960}, false, {0, 0, 1280, 960}}},
        {"asked for 1", {FullScreen::kWindow, 1, {}}, {{640, 480}, false, {0, 0, 640, 480}}},
        {"resized larger: factor 2 with borders",
         {FullScreen::kWindow, 0, {1400, 1000}},
         {{1400, 1000}, false, {60, 20, 1280, 960}}},
        {"resized to 1000x800: factor 1 in the middle",
         {FullScreen::kWindow, 0, {1000, 800}},
         {{1000, 800}, false, {180, 160, 640, 480}}},
        {"smaller than the page: cut, centred",
         {FullScreen::kWindow, 0, {500, 400}},
         {{500, 400}, false, {-70, -40, 640, 480}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(place_page(kPage, desktop, c.choice), c.placement);
    }
}

TEST(PlacePage, FullScreenTakesTheDesktopsOwnSize) {
    struct Case {
        Size desktop;
        FullScreen state;
        ExclusiveRect picture;
    };
    // kWholeFactor takes the largest whole multiple that fits the entire desktop, without the 90 %
    // limit: 3840x2160 gives factor 4. kFourByThree fills one dimension: 1280x1024 gives 1280x960
    // with 32 rows left free above and below.
    const Case cases[] = {
        {{1920, 1080}, FullScreen::kWholeFactor, {320, 60, 1280, 960}},
        {{1920, 1080}, FullScreen::kFourByThree, {240, 0, 1440, 1080}},
        {{1024, 768}, FullScreen::kWholeFactor, {192, 144, 640, 480}},
        {{1024, 768}, FullScreen::kFourByThree, {0, 0, 1024, 768}},
        {{1280, 1024}, FullScreen::kFourByThree, {0, 32, 1280, 960}},
        {{3840, 2160}, FullScreen::kWholeFactor, {640, 120, 2560, 1920}},
        // A desktop smaller than the page: the whole page scaled down.
        {{320, 240}, FullScreen::kWholeFactor, {0, 0, 320, 240}},
        {{400, 240}, FullScreen::kWholeFactor, {40, 0, 320, 240}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(text(c.desktop) + " state " + std::to_string(static_cast<int>(c.state)));
        WindowChoice choice{c.state, 0, {}};
        EXPECT_EQ(place_page(kPage, c.desktop, choice), (Placement{c.desktop, true, c.picture}));
        // The window keeps its own size for the way back.
        choice.resized_to = {900, 700};
        // A remembered window size must not leak into the full-screen surface.
        EXPECT_EQ(place_page(kPage, c.desktop, choice).surface, c.desktop);
    }
    // With no desktop size known there is no full screen.
    EXPECT_FALSE(place_page(kPage, {}, {FullScreen::kWholeFactor, 0, {}}).full_screen);
}

TEST(NextFullScreen, CyclesThroughTheStatesThatDiffer) {
    struct Case {
        Size desktop;
        std::vector<FullScreen> cycle;
    };
    using enum FullScreen;
    const Case cases[] = {
        {{1920, 1080}, {kWindow, kWholeFactor, kFourByThree, kWindow}},
        {{1024, 768}, {kWindow, kWholeFactor, kFourByThree, kWindow}},
        // The whole factor already fills the 4:3 area: no third state.
        {{1280, 960}, {kWindow, kWholeFactor, kWindow}},
        {{320, 240}, {kWindow, kWholeFactor, kWindow}},
        {{}, {kWindow, kWindow}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(text(c.desktop));
        // Each entry is the expected successor of the one before it, and each list ends where it
        // began, so the walk covers the closed cycle.
        for (size_t step = 0; step + 1 < c.cycle.size(); ++step) {
            EXPECT_EQ(next_full_screen(c.cycle[step], kPage, c.desktop), c.cycle[step + 1])
                << "step " << step;
        }
    }
}

TEST(PagePoint, MapsSurfacePointsBackToThePage) {
    // Factor 2 with borders: surface columns 60 and 61 both show page column 0. Column 1339 is the
    // last of the picture, (1339 - 60) / 2 = 639, and 1340 is already border.
    const Placement doubled{{1400, 1000}, false, {60, 20, 1280, 960}};
    EXPECT_EQ(page_point(doubled, kPage, 60, 20), (Point{0, 0}));
    EXPECT_EQ(page_point(doubled, kPage, 61, 21), (Point{0, 0}));
    EXPECT_EQ(page_point(doubled, kPage, 62, 22), (Point{1, 1}));
    EXPECT_EQ(page_point(doubled, kPage, 1339, 979), (Point{639, 479}));
    EXPECT_FALSE(page_point(doubled, kPage, 59, 500)) << "on the border";
    EXPECT_FALSE(page_point(doubled, kPage, 1340, 500)) << "on the border";
    const Placement stretched{{1024, 768}, true, {0, 0, 1024, 768}};
    EXPECT_EQ(page_point(stretched, kPage, 1023, 767), (Point{639, 479}));
    EXPECT_EQ(page_point(stretched, kPage, 512, 384), (Point{320, 240}));
}

// first_surface_pixel is the inverse of the surface-to-page mapping: page
// pixel i covers exactly the surface pixels that show it.
TEST(FirstSurfacePixel, InvertsTheMapping) {
    // Lengths larger than, equal to and smaller than the page. With 7 surface pixels for 5 page
    // pixels, offsets 0 to 6 show 0, 0, 1, 2, 2, 3, 4, so page pixel 2 covers offsets 3 and 4.
    for (auto [length, page_length] : {std::pair{1280, 640},
                                       {1024, 640},
                                       {1440, 640},
                                       {320, 640},
                                       {768, 480},
                                       {480, 480},
                                       {7, 5}}) {
        for (int start : {0, -70, 33}) {
            for (int offset = 0; offset < length; ++offset) {
                // The offset is divided, not the surface coordinate, so a negative start such as
                // -70 does not change the rounding.
                int shown = offset * page_length / length;
                int surface = start + offset;
                ASSERT_GE(surface, first_surface_pixel(shown, start, length, page_length));
                ASSERT_LT(surface, first_surface_pixel(shown + 1, start, length, page_length));
            }
        }
    }
}

}  // namespace
