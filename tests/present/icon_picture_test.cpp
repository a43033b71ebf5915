#include "present/icon_picture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// One row of the picture as digits, one colour a pixel.
std::string row_text(const std::vector<IconColour>& picture, int size, int row) {
    std::string text;
    for (int x = 0; x < size; ++x) {
        text += static_cast<char>('0' + picture[row * size + x]);
    }
    return text;
}

// The window icon's rows through the top outline, the thumb, the cuff's edge
// and the lace.
TEST(IconPicture, At32PixelsIsTheWindowIconsDesign) {
    const std::vector<IconColour> picture = icon_picture(32);
    ASSERT_EQ(picture.size(), 32u * 32u);
    EXPECT_EQ(row_text(picture, 32, 0), "00000000000000000000000000000000");
    EXPECT_EQ(row_text(picture, 32, 1), "00000000000000033333300000000000");
    EXPECT_EQ(row_text(picture, 32, 12), "00032221111111111111111112222300");
    EXPECT_EQ(row_text(picture, 32, 21), "00000322233332222222222330000000");
    EXPECT_EQ(row_text(picture, 32, 25), "00000000344555555555555443000000");
    EXPECT_EQ(row_text(picture, 32, 30), "00000000033333333333333330000000");
}

// At every size of the icon theme the glove keeps all its parts, down to the
// one-unit lace, and the outline closes it: no glove pixel touches a clear one.
TEST(IconPicture, EverySizeKeepsTheWholeDesign) {
    for (int size : {16, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(size);
        const std::vector<IconColour> picture = icon_picture(size);
        ASSERT_EQ(picture.size(), static_cast<size_t>(size) * size);
        std::set<IconColour> colours(picture.begin(), picture.end());
        EXPECT_EQ(colours.size(), static_cast<size_t>(kIconColourCount));
        auto at = [&](int x, int y) {
            return (x < 0 || x >= size || y < 0 || y >= size) ? kClear : picture[y * size + x];
        };
        int open_edges = 0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                IconColour colour = at(x, y);
                if (colour == kClear || colour == kOutline) {
                    continue;
                }
                for (IconColour beside : {at(x - 1, y), at(x + 1, y), at(x, y - 1), at(x, y + 1)}) {
                    open_edges += beside == kClear;
                }
            }
        }
        EXPECT_EQ(open_edges, 0);
        // The corners are outside the glove.
        EXPECT_EQ(at(0, 0), kClear);
        EXPECT_EQ(at(size - 1, size - 1), kClear);
    }
}

TEST(IconPicture, NoSizeNoPixels) {
    EXPECT_TRUE(icon_picture(0).empty());
    EXPECT_TRUE(icon_picture(-5).empty());
}

}  // namespace
