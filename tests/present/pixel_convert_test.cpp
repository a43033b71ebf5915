/*
 * Compares converted rows of palette indexes with a plain look-up in the same palette. A converter
 * is built for a kind of page and one conversion path, then given rows of many lengths that start
 * at different offsets in their buffer, and its 32-bit pixels are checked one after another. The
 * list of paths comes from the processor the test runs on, so another machine may cover other
 * paths.
 */
#include "present/pixel_convert.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

Palette test_palette() {
    Palette palette{};
    for (int index = 0; index < 256; ++index) {
        // Gives 256 distinct entries, so a wrong index shows as a wrong pixel: 1 becomes
        // 0xFF014253. At 254 and 255 the sum passes 24 bits, but the carry falls into the top
        // byte, which is FF already.
        palette[index] = 0xFF000000u | static_cast<uint32_t>(index * 0x010203 + 0x4050);
    }
    return palette;
}

// Every path the processor has gives what one by one gives, palette[byte]
// for every pixel, at every length and start, also with stray colours above
// 15.
TEST(PixelConverter, EveryPathMatchesThePaletteLookUp) {
    const Palette palette = test_palette();
    std::mt19937 random(12345);
    struct Case {
        const char* what;
        int highest_colour;
        bool sixteen_colours;
    };
    const Case cases[] = {
        {"16-colour page", 15, true},
        {"16-colour page with stray bytes", 255, true},
        {"256-colour page", 255, false},
    };
    for (const Case& c : cases) {
        for (ConversionPath path : available_conversion_paths()) {
            SCOPED_TRACE(std::string(c.what) + ", path " + std::to_string(static_cast<int>(path)));
            PixelConverter converter(palette, c.sixteen_colours, path);
            for (int length : {0, 1, 7, 8, 9, 15, 16, 17, 31, 32, 33, 63, 65, 640}) {
                for (int start : {0, 1, 3}) {
                    std::vector<uint8_t> bytes(static_cast<size_t>(start + length));
                    std::uniform_int_distribution<int> colour(0, 15);
                    for (uint8_t& byte : bytes) {
                        byte = static_cast<uint8_t>(colour(random));
                    }
                    if (c.highest_colour > 15 && length > 0) {
                        // One index above 15 in the middle of the row, pixel 16 for length 33,
                        // must still find its own entry.
                        bytes[static_cast<size_t>(start + length / 2)] = 200;
                    }
                    std::vector<uint32_t> pixels(static_cast<size_t>(length) + 1, 0xDEADBEEF);
                    converter.convert(bytes.data() + start, pixels.data(), length);
                    for (int x = 0; x < length; ++x) {
                        ASSERT_EQ(pixels[x], palette[bytes[start + x]])
                            << "length " << length << " start " << start << " x " << x;
                    }
                    EXPECT_EQ(pixels[length], 0xDEADBEEFu) << "nothing written past the row";
                }
            }
        }
    }
}

TEST(PixelConverter, TheOneByOnePathIsAlwaysThere) {
    std::vector<ConversionPath> paths = available_conversion_paths();
    ASSERT_FALSE(paths.empty());
    EXPECT_EQ(paths.front(), ConversionPath::kOneByOne);
}

}  // namespace
