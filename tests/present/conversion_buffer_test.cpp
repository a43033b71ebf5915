/*
 * Checks the path from a frame of 0xRRGGBB colours to the bytes of a surface. A test fills the
 * buffer's frame, then store converts the given rectangles by the surface's channel masks or, at
 * one byte per pixel, to the nearest palette entry. The frame must outlive the call that returns
 * it, since later calls read what earlier ones wrote.
 */
#include "present/conversion_buffer.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A surface in memory of 4 x 2 pixels in a layout of its own.
struct SmallSurface {
    std::vector<uint8_t> bytes;
    SurfacePixels view;

    // The 0xEE fill marks pixels that store has not written.
    SmallSurface(int bytes_per_pixel, uint32_t red, uint32_t green, uint32_t blue)
        : bytes(static_cast<size_t>(4 * 2 * bytes_per_pixel), 0xEE) {
        // The view points into this object's own bytes, so a copied SmallSurface would still view
        // the original's.
        view.pixels = bytes.data();
        view.width = 4;
        view.height = 2;
        view.pitch = 4 * bytes_per_pixel;
        view.bytes_per_pixel = bytes_per_pixel;
        view.red_mask = red;
        view.green_mask = green;
        view.blue_mask = blue;
    }
    uint32_t at(int x, int y) const {
        // Starts at zero because a pixel narrower than four bytes fills only part of it; the low
        // part, on a little-endian machine.
        uint32_t value = 0;
        std::memcpy(&value, bytes.data() + y * view.pitch + x * view.bytes_per_pixel,
                    static_cast<size_t>(view.bytes_per_pixel));
        return value;
    }
};

Palette default_palette() {
    // Value-initialised, so entries beyond the default colours are zero.
    Palette palette{};
    std::copy(kDefaultColours.begin(), kDefaultColours.end(), palette.begin());
    return palette;
}

TEST(ConversionBuffer, StoresEachPixelInTheSurfacesLayout) {
    struct Case {
        const char* what;
        int bytes_per_pixel;
        uint32_t red, green, blue;
        uint32_t colour;
        uint32_t stored;
    };
    // For 0xFFFF55 in 5-6-5, red and green fill their masks and blue 0x55 keeps its top five bits,
    // 0x0A, giving 0xFFEA. A channel with a zero mask is dropped, as 0x34 is from 0x123456.
    const Case cases[] = {
        {"5-6-5", 2, 0xF800, 0x07E0, 0x001F, 0xFFFF55, 0xFFEA},
        {"5-6-5 black", 2, 0xF800, 0x07E0, 0x001F, 0x000000, 0x0000},
        {"blue first", 4, 0x0000FF, 0x00FF00, 0xFF0000, 0xAA5500, 0x0055AA},
        {"no green channel", 4, 0xFF0000, 0, 0x0000FF, 0x123456, 0x120056},
        {"8 bits: a palette colour", 1, 0, 0, 0, 0xAA5500, 6},
        {"8 bits: the nearest one", 1, 0, 0, 0, 0xFE5656, 12},
    };
    const Palette palette = default_palette();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SmallSurface surface(c.bytes_per_pixel, c.red, c.green, c.blue);
        ConversionBuffer buffer;
        Frame frame = buffer.frame(4, 2);
        frame.fill(c.colour);
        buffer.store(surface.view, {{1, 1, 2, 1}}, palette);
        EXPECT_EQ(surface.at(1, 1), c.stored);
        EXPECT_EQ(surface.at(2, 1), c.stored);
        // The fill pattern cut to the pixel's width: 0xEE for one byte, 0xEEEE for two.
        uint32_t untouched = 0xEEEEEEEE >> (32 - 8 * c.bytes_per_pixel);
        EXPECT_EQ(surface.at(0, 1), untouched) << "only the rectangles given";
        EXPECT_EQ(surface.at(3, 1), untouched);
        EXPECT_EQ(surface.at(1, 0), untouched);
    }
}

TEST(ConversionBuffer, EightBitEntriesFollowANewPalette) {
    SmallSurface surface(1, 0, 0, 0);
    ConversionBuffer buffer;
    buffer.frame(4, 2).fill(0x102030);
    Palette palette = default_palette();
    buffer.store(surface.view, {{0, 0, 1, 1}}, palette);
    EXPECT_EQ(surface.at(0, 0), 0u) << "nearest to black";
    palette[9] = 0xFF102030;
    // The frame is unchanged, so an entry remembered from the first store would wrongly give 0
    // again. The match also ignores the palette entry's top byte, 0xFF.
    buffer.store(surface.view, {{0, 0, 1, 1}}, palette);
    EXPECT_EQ(surface.at(0, 0), 9u) << "the new entry of that very colour";
}

TEST(ConversionBuffer, KeepsWhatItHoldsWhileTheSizeStays) {
    ConversionBuffer buffer;
    buffer.frame(4, 2).row(1)[3] = 0xABCDEF;
    // Asking again for the same size must neither clear nor replace the pixels.
    EXPECT_EQ(buffer.frame(4, 2).row(1)[3], 0xABCDEFu);
}

}  // namespace
