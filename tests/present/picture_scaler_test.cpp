/*
 * Compares the scaler's output with a plain, unscaled conversion of the same page. TestPage holds
 * the random page and its reference colours, and Surface holds a 32-bit and an 8-bit target that
 * are drawn together. expect_scaled then maps each surface pixel back to the page and also checks
 * that nothing outside the drawn area was written. The tests vary the factor, the borders, uneven
 * stretching and the part of the page that is redrawn.
 */
#include "present/picture_scaler.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "present/pixel_convert.h"

namespace {

// Neither marker can be mistaken for a drawn pixel: page colours have 0xFF in the top byte, and
// page numbers end at 15.
constexpr uint32_t kUntouched = 0x12345678;
constexpr uint8_t kUntouchedNumber = 0xEE;

// A small page of random colours and its plain conversion, the reference the
// scaled drawing is compared with.
struct TestPage {
    Size size;
    Palette palette{};
    std::vector<uint8_t> bytes;
    std::vector<uint32_t> plain;

    explicit TestPage(Size page_size) : size(page_size) {
        for (int index = 0; index < 16; ++index) {
            // Sixteen distinct opaque greys, from 0xFF000000 to 0xFFFFFFFF, so a pixel taken from
            // a cell of another number shows up as a different colour.
            palette[index] = 0xFF000000u | static_cast<uint32_t>(index * 0x111111);
        }
        // A fixed seed gives the same page on each run, so a failure can be repeated.
        std::mt19937 random(7);
        std::uniform_int_distribution<int> colour(0, 15);
        bytes.resize(static_cast<size_t>(size.width) * size.height);
        for (uint8_t& byte : bytes) {
            byte = static_cast<uint8_t>(colour(random));
        }
        // The reference uses the one-by-one path explicitly, while source() leaves the path to the
        // converter's default; the scaled tests therefore compare the two as well.
        PixelConverter plain_converter(palette, true, ConversionPath::kOneByOne);
        plain.resize(bytes.size());
        plain_converter.convert(bytes.data(), plain.data(), static_cast<int>(bytes.size()));
    }

    PageRowSource source() const {
        // The returned function keeps a pointer to this page, so the page must outlive it.
        return [this](int y, int x, int count, uint32_t* out) {
            PixelConverter converter(palette, true);
            converter.convert(bytes.data() + static_cast<size_t>(y) * size.width + x, out, count);
        };
    }
    uint32_t plain_at(int x, int y) const { return plain[static_cast<size_t>(y) * size.width + x]; }
    uint8_t number_at(int x, int y) const { return bytes[static_cast<size_t>(y) * size.width + x]; }
};

// A 32-bit surface and an 8-bit one of the same size, each drawn the same.
// The 8-bit one has rows wider than its width, as SDL's may.
struct Surface {
    // The order of these members matters: the stride is computed from size, and both buffers are
    // sized from the members above them.
    Size size;
    int number_stride;
    std::vector<uint32_t> pixels;
    std::vector<uint8_t> numbers;
    explicit Surface(Size surface_size)
        : size(surface_size),
          number_stride(size.width + 3),
          pixels(static_cast<size_t>(size.width) * size.height, kUntouched),
          numbers(static_cast<size_t>(number_stride) * size.height, kUntouchedNumber) {}
    Frame frame() { return {pixels.data(), size.width, size.height, size.width}; }
    IndexedFrame indexed_frame() {
        return {numbers.data(), size.width, size.height, number_stride};
    }
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * size.width + x]; }
    uint8_t number_at(int x, int y) const {
        return numbers[static_cast<size_t>(y) * number_stride + x];
    }
    void draw(const PictureScaler& scaler, const TestPage& page, const ExclusiveRect& page_rect) {
        scaler.draw(frame(), page_rect, page.source());
        scaler.draw(indexed_frame(), page_rect, page.bytes.data());
    }
};

// Every surface pixel inside the drawn area shows the page pixel under it
// (its colour, or its colour number), and nothing outside is touched.
void expect_scaled(const Surface& surface, const TestPage& page, const ExclusiveRect& picture,
                   const ExclusiveRect& drawn) {
    for (int y = 0; y < surface.size.height; ++y) {
        for (int x = 0; x < surface.size.width; ++x) {
            uint32_t expected = kUntouched;
            uint8_t expected_number = kUntouchedNumber;
            if (drawn.contains(x, y)) {
                // The mapping starts at the picture's corner, not the surface's. At factor 3 with
                // the picture at x 6, surface x 10 shows column 4 * 40 / 120 = 1. With the picture
                // at -7 and factor 1, surface x 0 shows column 7.
                int column = (x - picture.x) * page.size.width / picture.width;
                int row = (y - picture.y) * page.size.height / picture.height;
                expected = page.plain_at(column, row);
                expected_number = page.number_at(column, row);
            }
            ASSERT_EQ(surface.at(x, y), expected) << "at " << x << "," << y;
            ASSERT_EQ(surface.number_at(x, y), expected_number) << "at " << x << "," << y;
        }
    }
    // The three bytes after each 8-bit row belong to the stride, not the picture, and must keep
    // their marker.
    for (int y = 0; y < surface.size.height; ++y) {
        for (int x = surface.size.width; x < surface.number_stride; ++x) {
            ASSERT_EQ(surface.number_at(x, y), kUntouchedNumber) << "past the row's end";
        }
    }
}

TEST(PictureScaler, MatchesThePlainConversionPixelForPixel) {
    const TestPage page({40, 30});
    struct Case {
        std::string what;
        Size surface;
        ExclusiveRect picture;
    };
    std::vector<Case> cases;
    for (int factor = 1; factor <= 5; ++factor) {
        cases.push_back({"factor " + std::to_string(factor),
                         {40 * factor, 30 * factor},
                         {0, 0, 40 * factor, 30 * factor}});
        cases.push_back({"factor " + std::to_string(factor) + " with borders",
                         {40 * factor + 13, 30 * factor + 8},
                         {6, 4, 40 * factor, 30 * factor}});
    }
    // The picture reaches past the surface on each side, so the scaler has to clip it.
    // expect_scaled visits surface pixels only, which lets the unclipped picture also serve as the
    // drawn area.
    cases.push_back({"a window smaller than the page", {25, 20}, {-7, -5, 40, 30}});
    cases.push_back({"the 4:3 fill", {64, 48}, {0, 0, 64, 48}});
    cases.push_back({"the 4:3 fill of a wide desktop", {100, 54}, {14, 0, 72, 54}});
    cases.push_back({"scaled down to fit", {24, 18}, {0, 0, 24, 18}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Surface surface(c.surface);
        PictureScaler scaler({c.surface, false, c.picture}, page.size);
        surface.draw(scaler, page, {0, 0, 40, 30});
        expect_scaled(surface, page, c.picture, c.picture);
    }
}

// 97 surface columns for 40 page columns is 2.425 each, so each gets 2 or 3; 71 rows for 30
// likewise. Counting with the plain mapping gives the widths that surface_rect must then
// reproduce.
TEST(PictureScaler, StretchedColumnsAndRowsDifferByAtMostOnePixel) {
    const TestPage page({40, 30});
    const ExclusiveRect picture{0, 0, 97, 71};
    PictureScaler scaler({{97, 71}, true, picture}, page.size);
    std::vector<int> widths(40, 0);
    std::vector<int> heights(30, 0);
    for (int x = 0; x < picture.width; ++x) {
        ++widths[x * 40 / picture.width];
    }
    for (int y = 0; y < picture.height; ++y) {
        ++heights[y * 30 / picture.height];
    }
    EXPECT_LE(*std::max_element(widths.begin(), widths.end()) -
                  *std::min_element(widths.begin(), widths.end()),
              1);
    EXPECT_LE(*std::max_element(heights.begin(), heights.end()) -
                  *std::min_element(heights.begin(), heights.end()),
              1);
    // And the covered surface rectangle of each page pixel agrees.
    for (int column = 0; column < 40; ++column) {
        EXPECT_EQ(scaler.surface_rect({column, 0, 1, 1}).width, widths[column]) << column;
    }
}

TEST(PictureScaler, DrawsOnlyTheSurfaceRectOfAPageRect) {
    const TestPage page({40, 30});
    for (int factor : {1, 2, 3}) {
        SCOPED_TRACE(factor);
        const Placement placement{
            {40 * factor + 10, 30 * factor + 10}, false, {5, 5, 40 * factor, 30 * factor}};
        Surface surface(placement.surface);
        PictureScaler scaler(placement, page.size);
        // A band away from the page's edges, so that wrongly drawn pixels on any side are seen. At
        // factor 2 it lands at 5 + 14 = 19 and 5 + 22 = 27, 18 by 8 pixels.
        const ExclusiveRect band{7, 11, 9, 4};
        surface.draw(scaler, page, band);
        ExclusiveRect drawn = scaler.surface_rect(band);
        EXPECT_EQ(drawn, (ExclusiveRect{5 + 7 * factor, 5 + 11 * factor, 9 * factor, 4 * factor}));
        // The whole picture still sets the mapping; only the drawn area is narrowed to the band.
        expect_scaled(surface, page, placement.picture, drawn);
    }
}

TEST(Frame, FillOutsideLeavesTheRectangle) {
    Surface surface({10, 8});
    // The rectangle is x, y, width and height, so it keeps columns 2 to 6 and rows 3 to 6. The
    // fill value 0 differs from the marker, which makes both a missed and an excess pixel visible.
    surface.frame().fill_outside({2, 3, 5, 4}, 0);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 10; ++x) {
            bool inside = x >= 2 && x < 7 && y >= 3 && y < 7;
            ASSERT_EQ(surface.at(x, y), inside ? kUntouched : 0u) << x << "," << y;
        }
    }
}

}  // namespace
