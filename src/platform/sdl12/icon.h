#pragma once

#include <SDL.h>

// The window icon: a red boxing glove, 32x32 pixels with 256 palette colours
// (colour 0, the colour key, is transparent). The caller frees the surface.
SDL_Surface* make_program_icon();
