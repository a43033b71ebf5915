#pragma once

#include <array>
#include <cstdint>
#include <vector>

// The program's picture, a red boxing glove, as plain data: the window icon
// (icon.cpp) and the installed desktop icons (tools/make_icons.sh) are both
// drawn from it, so they stay one design. It needs no SDL.
//
// The glove is made of a few shapes in a square of 32 x 32 design units,
// x to the right and y downwards. A pixel takes the colour of the first shape
// that holds its centre, in the order cuff (with its lace), fist (lit in its
// upper left, shaded elsewhere), thumb. Clear pixels next to the glove become
// its outline.

// The colours, also the window icon's palette indexes.
enum IconColour : uint8_t { kClear = 0, kGlove, kShade, kOutline, kCuff, kLace };
constexpr int kIconColourCount = 6;

struct IconRgb {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};

constexpr std::array<IconRgb, kIconColourCount> kIconPalette = {{
    {255, 0, 255},  // clear: transparent, the colour itself is never seen
    {220, 30, 30},
    {160, 15, 15},
    {40, 0, 0},
    {240, 240, 240},
    {120, 120, 120},
}};

// The shapes, in design units.
struct IconEllipse {
    double centre_x;
    double centre_y;
    double radius_x;
    double radius_y;
};

// Left and top edges inside, right and bottom edges outside.
struct IconRectangle {
    double left;
    double top;
    double right;
    double bottom;
};

constexpr double kIconDesignSize = 32.0;
constexpr IconRectangle kIconCuff = {9.0, 22.0, 25.0, 30.0};
constexpr IconRectangle kIconLace = {11.0, 25.0, 23.0, 26.0};
constexpr IconEllipse kIconFist = {18.0, 12.5, 10.5, 10.5};
// Light from the top left: the part of the fist inside this circle is lit.
constexpr IconEllipse kIconFistLight = {16.0, 10.5, 9.0, 9.0};
constexpr IconEllipse kIconThumb = {7.5, 16.0, 4.5, 6.0};
// The outline is one design unit wide (at least one pixel).
constexpr double kIconOutlineWidth = 1.0;

// The colour of the glove's shapes at a point, before the outline.
IconColour icon_shape_colour(double x, double y);

// The picture at size x size pixels, row-major, outline included. At 32
// pixels it is the window icon.
std::vector<IconColour> icon_picture(int size);
