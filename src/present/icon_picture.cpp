// The program's picture, the boxing glove, drawn as plain pixels for the
// window icon and the desktop icons.
#include "present/icon_picture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

bool inside(const IconEllipse& ellipse, double x, double y) {
    double dx = (x - ellipse.centre_x) / ellipse.radius_x;
    double dy = (y - ellipse.centre_y) / ellipse.radius_y;
    return dx * dx + dy * dy <= 1.0;
}

bool inside(const IconRectangle& rectangle, double x, double y) {
    return x >= rectangle.left && x < rectangle.right && y >= rectangle.top && y < rectangle.bottom;
}

}  // namespace

IconColour icon_shape_colour(double x, double y) {
    if (inside(kIconCuff, x, y)) {
        return inside(kIconLace, x, y) ? kLace : kCuff;
    }
    if (inside(kIconFist, x, y)) {
        return inside(kIconFistLight, x, y) ? kGlove : kShade;
    }
    if (inside(kIconThumb, x, y)) {
        return kShade;
    }
    return kClear;
}

std::vector<IconColour> icon_picture(int size) {
    if (size <= 0) {
        return {};
    }
    const double units_per_pixel = kIconDesignSize / size;
    std::vector<IconColour> shapes(static_cast<size_t>(size) * size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            shapes[y * size + x] =
                icon_shape_colour((x + 0.5) * units_per_pixel, (y + 0.5) * units_per_pixel);
        }
    }
    // A clear pixel within the outline's width of the glove, counted in steps
    // along the rows and columns, becomes the outline: at 32 pixels, a clear
    // pixel beside, above or below a glove pixel.
    const int reach =
        std::max(1, static_cast<int>(std::lround(kIconOutlineWidth / units_per_pixel)));
    auto glove_at = [&](int x, int y) {
        return x >= 0 && x < size && y >= 0 && y < size && shapes[y * size + x] != kClear;
    };
    auto near_glove = [&](int x, int y) {
        for (int dy = -reach; dy <= reach; ++dy) {
            const int across = reach - std::abs(dy);
            for (int dx = -across; dx <= across; ++dx) {
                if (glove_at(x + dx, y + dy)) {
                    return true;
                }
            }
        }
        return false;
    };
    std::vector<IconColour> picture = shapes;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            if (shapes[y * size + x] == kClear && near_glove(x, y)) {
                picture[y * size + x] = kOutline;
            }
        }
    }
    return picture;
}
