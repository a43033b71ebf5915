#include "platform/sdl12/icon.h"

#include <gtest/gtest.h>

#include "present/icon_picture.h"

// The window icon is the 32-pixel picture, pixel for pixel, with its palette
// and its clear colour as the colour key.
TEST(Icon, IsThePictureAt32Pixels) {
    const std::vector<IconColour> picture = icon_picture(32);
    SDL_Surface* icon = make_program_icon();
    ASSERT_NE(icon, nullptr);
    ASSERT_EQ(icon->w, 32);
    ASSERT_EQ(icon->format->BitsPerPixel, 8);
    const auto* pixels = static_cast<const Uint8*>(icon->pixels);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            ASSERT_EQ(pixels[y * icon->pitch + x], picture[y * 32 + x]) << x << "," << y;
        }
    }
    const SDL_Color lace = icon->format->palette->colors[kLace];
    EXPECT_EQ(lace.r, kIconPalette[kLace].red);
    EXPECT_EQ(icon->format->colorkey, static_cast<Uint32>(kClear));
    SDL_FreeSurface(icon);
}
