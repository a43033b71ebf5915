// The window's icon as an SDL surface.
#include "platform/sdl12/icon.h"

#include "present/icon_picture.h"

// Returns null when SDL cannot create the surface; the caller must check before using it.
SDL_Surface* make_program_icon() {
    constexpr int kSize = 32;
    SDL_Surface* icon = SDL_CreateRGBSurface(SDL_SWSURFACE, kSize, kSize, 8, 0, 0, 0, 0);
    if (icon == nullptr) {
        return nullptr;
    }
    // Entries past kIconColourCount stay black.
    SDL_Color colours[256] = {};
    for (int index = 0; index < kIconColourCount; ++index) {
        colours[index] = {kIconPalette[index].red, kIconPalette[index].green,
                          kIconPalette[index].blue, 0};
    }
    SDL_SetColors(icon, colours, 0, 256);

    const std::vector<IconColour> picture = icon_picture(kSize);
    if (SDL_MUSTLOCK(icon)) {
        SDL_LockSurface(icon);
    }
    auto* pixels = static_cast<Uint8*>(icon->pixels);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            // Rows are pitch bytes apart, which may exceed the 32 pixels, while the picture is
            // packed without gaps.
            pixels[y * icon->pitch + x] = picture[y * kSize + x];
        }
    }
    if (SDL_MUSTLOCK(icon)) {
        SDL_UnlockSurface(icon);
    }
    // set_icon_and_caption passes no mask, so SDL takes the icon's transparent pixels from this
    // key.
    SDL_SetColorKey(icon, SDL_SRCCOLORKEY, kClear);
    return icon;
}
