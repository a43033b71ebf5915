/*
 * Draws a 32 by 32 boxing glove in code, as an 8-bit surface with a palette. glove_pixel picks
 * each pixel's colour index from simple shapes; make_program_icon collects these in an array, adds
 * the outline in a second one and copies that to the surface. The caller gets the surface, or null
 * when it cannot be created.
 */
#include "host/icon.h"

namespace {

enum IconColour : Uint8 { kClear = 0, kGlove, kShade, kOutline, kCuff, kLace };

// Tests the pixel's centre, hence the 0.5. For the fist, x = 28 on row 12 gives dx = 10.5 / 10.5 =
// 1 and dy = 0, just inside; x = 29 is outside.
bool inside_ellipse(int x, int y, double centre_x, double centre_y, double radius_x,
                    double radius_y) {
    double dx = (x + 0.5 - centre_x) / radius_x;
    double dy = (y + 0.5 - centre_y) / radius_y;
    return dx * dx + dy * dy <= 1.0;
}

// The glove's colour at a pixel before the outline is added.
Uint8 glove_pixel(int x, int y) {
    // The cuff is tested first, so it covers the fist where they overlap on row 22.
    if (x >= 9 && x <= 24 && y >= 22 && y <= 29) {
        return (y == 25 && x >= 11 && x <= 22) ? kLace : kCuff;
    }
    if (inside_ellipse(x, y, 18.0, 12.5, 10.5, 10.5)) {
        // Light from the top left: the lower right of the fist is shaded.
        return inside_ellipse(x, y, 16.0, 10.5, 9.0, 9.0) ? kGlove : kShade;
    }
    if (inside_ellipse(x, y, 7.5, 16.0, 4.5, 6.0)) {
        return kShade;  // the thumb
    }
    return kClear;
}

}  // namespace

SDL_Surface* make_program_icon() {
    SDL_Surface* icon = SDL_CreateRGBSurface(SDL_SWSURFACE, 32, 32, 8, 0, 0, 0, 0);
    if (icon == nullptr) {
        return nullptr;
    }
    SDL_Color colours[256] = {};
    colours[kClear] = {255, 0, 255, 0};
    colours[kGlove] = {220, 30, 30, 0};
    colours[kShade] = {160, 15, 15, 0};
    colours[kOutline] = {40, 0, 0, 0};
    colours[kCuff] = {240, 240, 240, 0};
    colours[kLace] = {120, 120, 120, 0};
    SDL_SetColors(icon, colours, 0, 256);

    Uint8 picture[32][32];
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            picture[y][x] = glove_pixel(x, y);
        }
    }
    // A clear pixel next to the glove becomes its outline.
    auto part_of_glove = [&](int x, int y) {
        // The range checks must come before the array reads: edge pixels ask about -1 and 32.
        return x >= 0 && x < 32 && y >= 0 && y < 32 && picture[y][x] != kClear &&
               picture[y][x] != kOutline;
    };
    Uint8 outlined[32][32];
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            bool edge =
                picture[y][x] == kClear && (part_of_glove(x - 1, y) || part_of_glove(x + 1, y) ||
                                            part_of_glove(x, y - 1) || part_of_glove(x, y + 1));
            outlined[y][x] = edge ? static_cast<Uint8>(kOutline) : picture[y][x];
        }
    }
    if (SDL_MUSTLOCK(icon)) {
        SDL_LockSurface(icon);
    }
    auto* pixels = static_cast<Uint8*>(icon->pixels);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // Rows are pitch bytes apart, which may be more than 32.
            pixels[y * icon->pitch + x] = outlined[y][x];
        }
    }
    if (SDL_MUSTLOCK(icon)) {
        SDL_UnlockSurface(icon);
    }
    SDL_SetColorKey(icon, SDL_SRCCOLORKEY, kClear);
    return icon;
}
