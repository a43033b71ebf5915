/*
 * Encodes small paletted pictures, writes the bytes to a file, reads them back with the test
 * support's decoder and compares the colours, so encoder and reader have to agree on the format.
 * The two checksums are tested apart with known values, and pictures that do not fit the format
 * must give an empty result.
 */
#include "present/png_encoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "support/png_image.h"
#include "support/temporary_folder.h"

namespace {

// A picture of `colours` colours in diagonal bands, each colour its own.
PageImage banded(int width, int height, int colours) {
    PageImage image{width, height, {}, {}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The bands move on by one colour every three rows: with 2 colours, row 0 begins 0, 1,
            // 0 and row 3 begins 1, 0, 1.
            image.indexes.push_back(static_cast<uint8_t>((x + y / 3) % colours));
        }
    }
    for (int index = 0; index < colours; ++index) {
        image.palette.push_back(0xFF000000u | static_cast<uint32_t>(index * 0x010305 + 0x204060));
    }
    return image;
}

// Drops the top byte of the palette's colours, since the decoded picture holds red, green and blue
// only.
RgbImage expected_rgb(const PageImage& image) {
    RgbImage rgb{image.width, image.height, {}};
    for (uint8_t index : image.indexes) {
        const uint32_t colour = image.palette[index];
        rgb.rgb.push_back(static_cast<uint8_t>(colour >> 16));
        rgb.rgb.push_back(static_cast<uint8_t>(colour >> 8));
        rgb.rgb.push_back(static_cast<uint8_t>(colour));
    }
    return rgb;
}

TEST(PngEncoder, ChecksumsOfTheFormat) {
    const char* check = "123456789";
    EXPECT_EQ(png_crc32(reinterpret_cast<const uint8_t*>(check), std::strlen(check)), 0xCBF43926u);
    const char* word = "Wikipedia";
    EXPECT_EQ(zlib_adler32(reinterpret_cast<const uint8_t*>(word), std::strlen(word)), 0x11E60398u);
    // Continued over two parts, the same as over the whole.
    const auto* bytes = reinterpret_cast<const uint8_t*>(check);
    EXPECT_EQ(png_crc32(bytes + 4, 5, png_crc32(bytes, 4)), 0xCBF43926u);
    EXPECT_EQ(zlib_adler32(bytes + 4, 5, zlib_adler32(bytes, 4)), zlib_adler32(bytes, 9));
}

TEST(PngEncoder, DecodesToTheSamePixelsAtEveryDepth) {
    struct Case {
        int width;
        int height;
        int colours;
        int bit_depth;
    };
    // The page's 640x480 in 16 colours spans several stored blocks; odd
    // widths end their rows inside a byte.
    const Case cases[] = {{640, 480, 16, 4}, {13, 5, 2, 1}, {7, 3, 4, 2},
                          {5, 4, 16, 4},     {3, 2, 17, 8}, {300, 300, 256, 8}};
    TemporaryFolder folder;
    for (const Case& test : cases) {
        const PageImage image = banded(test.width, test.height, test.colours);
        const std::vector<uint8_t> png = encode_png(image);
        ASSERT_GT(png.size(), 33u);
        // The signature takes 8 bytes and the header chunk's length and type 8 more; after width
        // and height, 4 bytes each, the bit depth is byte 24.
        EXPECT_EQ(png[24], test.bit_depth) << test.width << "x" << test.height;
        EXPECT_EQ(png[25], 3) << "a paletted PNG";
        const std::string path = folder.file("picture.png");
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()),
                   static_cast<std::streamsize>(png.size()));
        RgbImage decoded;
        ASSERT_TRUE(read_png(path, decoded)) << test.width << "x" << test.height;
        EXPECT_TRUE(decoded == expected_rgb(image)) << test.width << "x" << test.height;
    }
}

TEST(PngEncoder, NothingForAnImageItCannotHold) {
    EXPECT_TRUE(encode_png(PageImage{}).empty());
    EXPECT_TRUE(encode_png(PageImage{2, 2, {0, 0, 0}, {0xFF000000u}}).empty()) << "short pixels";
    EXPECT_TRUE(encode_png(PageImage{1, 1, {0}, {}}).empty()) << "no palette";
    EXPECT_TRUE(encode_png(banded(4, 4, 1)).size() > 0);
    PageImage too_many = banded(2, 2, 2);
    // An index is one byte, so a palette ends at 256 entries and 257 is the first size to refuse.
    too_many.palette.resize(257, 0xFF000000u);
    EXPECT_TRUE(encode_png(too_many).empty());
}

}  // namespace
