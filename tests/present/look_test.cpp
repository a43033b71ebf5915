// The looks: their names, and the CRT look's levels over a white page at
// each factor: scanlines from 2 on, the mask from 3 on, and never darker
// than 80 % of the sharp look.
#include "present/look.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The mean brightness (Rec. 709 weights) of a frame, from 0 to 255.
double brightness(const std::vector<uint32_t>& pixels) {
    double sum = 0;
    for (uint32_t pixel : pixels) {
        sum += 0.2126 * ((pixel >> 16) & 0xFF) + 0.7152 * ((pixel >> 8) & 0xFF) +
               0.0722 * (pixel & 0xFF);
    }
    return sum / static_cast<double>(pixels.size());
}

// A white picture of the placement's surface, with the CRT look over it.
std::vector<uint32_t> white_in_crt(const Placement& placement, Size page) {
    std::vector<uint32_t> pixels(
        static_cast<size_t>(placement.surface.width) * placement.surface.height, 0xFFFFFF);
    Frame frame{pixels.data(), placement.surface.width, placement.surface.height,
                placement.surface.width};
    CrtPattern(placement, page).apply(frame, {{0, 0, frame.width, frame.height}});
    return pixels;
}

TEST(Look, NamesReadBack) {
    for (Look look : {Look::kSharp, Look::kCrt}) {
        EXPECT_EQ(look_named(look_name(look)), look);
    }
    EXPECT_EQ(look_name(Look::kCrt), "crt");
    EXPECT_FALSE(look_named("CRT"));
    EXPECT_FALSE(look_named(""));
}

TEST(Look, TheCrtLookKeepsFourFifthsOfTheBrightnessAtEveryFactor) {
    const Size page{64, 48};
    struct Case {
        const char* what;
        Placement placement;
        bool scanlines;
        bool mask;
    };
    std::vector<Case> cases;
    for (int factor = 1; factor <= 8; ++factor) {
        const Size surface{page.width * factor, page.height * factor};
        cases.push_back({"whole factor",
                         {surface, false, {0, 0, surface.width, surface.height}},
                         factor >= 2,
                         factor >= 3});
    }
    // Full screen, stretched over a 16:9 desktop's 4:3 area (2.25 across
    // and down), and a whole factor centred on black.
    cases.push_back({"stretched", {{256, 108}, true, {56, 0, 144, 108}}, true, false});
    cases.push_back({"centred", {{300, 200}, true, {54, 28, 192, 144}}, true, true});
    for (const Case& c : cases) {
        const std::vector<uint32_t> crt = white_in_crt(c.placement, page);
        const std::string what =
            std::string(c.what) + " " + std::to_string(c.placement.picture.width / page.width);
        // Everything outside the picture is as it was.
        const ExclusiveRect& picture = c.placement.picture;
        const int width = c.placement.surface.width;
        EXPECT_EQ(crt[0], picture.contains(0, 0) ? crt[0] : 0xFFFFFFu) << what;
        std::vector<uint32_t> inside;
        bool dimmed_row = false;
        bool coloured = false;
        for (int y = picture.y; y < picture.y + picture.height; ++y) {
            for (int x = picture.x; x < picture.x + picture.width; ++x) {
                const uint32_t pixel = crt[static_cast<size_t>(y) * width + x];
                inside.push_back(pixel);
                const uint32_t red = pixel >> 16 & 0xFF, green = pixel >> 8 & 0xFF;
                const uint32_t blue = pixel & 0xFF;
                coloured = coloured || red != green || green != blue;
                dimmed_row = dimmed_row || (red == green && green == blue && red < 255);
            }
        }
        const double ratio = brightness(inside) / 255.0;
        EXPECT_GE(ratio, 0.8) << what;
        EXPECT_EQ(ratio < 0.999, c.scanlines || c.mask) << what;
        EXPECT_EQ(dimmed_row, c.scanlines && !c.mask) << what;
        EXPECT_EQ(coloured, c.mask) << what;
    }
}

TEST(Look, ScanlinesEndEachPageRowAndTheMaskRunsRedGreenBlue) {
    // Factor 3: two lit rows, then the scanline; columns red, green, blue.
    const Size page{2, 2};
    const Placement placement{{6, 6}, false, {0, 0, 6, 6}};
    const std::vector<uint32_t> crt = white_in_crt(placement, page);
    auto scaled = [](int level) { return static_cast<uint32_t>((255 * level + 128) >> 8); };
    const uint32_t full = 255;
    const uint32_t mask = scaled(CrtPattern::kMaskLevel);
    const uint32_t scan = scaled(CrtPattern::kScanlineLevel);
    const uint32_t scan_mask =
        scaled(CrtPattern::kMaskLevel * CrtPattern::kScanlineLevel / CrtPattern::kFullLevel);
    auto rgb = [](uint32_t r, uint32_t g, uint32_t b) { return 0xFF000000 | r << 16 | g << 8 | b; };
    const std::vector<uint32_t> lit = {rgb(full, mask, mask), rgb(mask, full, mask),
                                       rgb(mask, mask, full)};
    const std::vector<uint32_t> dark = {rgb(scan, scan_mask, scan_mask),
                                        rgb(scan_mask, scan, scan_mask),
                                        rgb(scan_mask, scan_mask, scan)};
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 6; ++x) {
            const uint32_t expected = (y % 3 == 2 ? dark : lit)[static_cast<size_t>(x % 3)];
            EXPECT_EQ(crt[static_cast<size_t>(y) * 6 + x] | 0xFF000000, expected) << x << "," << y;
        }
    }
}

}  // namespace
