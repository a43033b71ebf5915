#include "screen/lines.h"

#include <bit>
#include <cstring>

#include "screen/geometry.h"

namespace {

constexpr uint16_t kSolidStyle = 0xFFFF;

// A float coordinate as a page pixel (still a double: it may lie far out or
// be NaN), with the page's coordinate mode applied.
double pixel_coordinate(const ScreenPage& page, float v, bool is_x) {
    switch (page.coordinate_mode) {
        case 1:
            return round_half_even(v) + (is_x ? page.view_offset_x : page.view_offset_y);
        case 2: {
            double scaled = is_x ? double(v) * page.scale_x + page.scale_offset_x
                                 : double(v) * page.scale_y + page.scale_offset_y;
            return round_half_even(scaled) + (is_x ? page.view_offset_x : page.view_offset_y);
        }
        default:
            return round_half_even(v);
    }
}

// Moves an end point that lies outside the view to where the segment from it
// towards `other` enters the view, trying the right, left, top and bottom
// edges in that order. Returns false when no edge gives an entry.
bool enter_view(const Rect& view, int& x, int& y, int other_x, int other_y) {
    // Steps of x per unit of y and of y per unit of x; infinite along an axis.
    double x_per_y = (double(other_x) - x) / std::fabs(double(other_y) - y);
    double y_per_x = (double(other_y) - y) / std::fabs(double(other_x) - x);
    auto to_pixel = [](double v) {
        return static_cast<int>(round_half_even(static_cast<float>(v)));
    };
    if (x > view.right && x_per_y < 0) {
        double new_y = y + (double(x) - view.right) * y_per_x;
        if (view.top <= new_y && new_y <= view.bottom) {
            x = view.right;
            y = to_pixel(new_y);
            return true;
        }
    }
    if (x < view.left && x_per_y > 0) {
        double new_y = y + (double(view.left) - x) * y_per_x;
        if (view.top <= new_y && new_y <= view.bottom) {
            x = view.left;
            y = to_pixel(new_y);
            return true;
        }
    }
    if (y < view.top && y_per_x > 0) {
        double new_x = x + (double(view.top) - y) * x_per_y;
        if (view.left <= new_x && new_x <= view.right) {
            x = to_pixel(new_x);
            y = view.top;
            return true;
        }
    }
    if (y > view.bottom && y_per_x < 0) {
        double new_x = x + (double(y) - view.bottom) * x_per_y;
        if (view.left <= new_x && new_x <= view.right) {
            x = to_pixel(new_x);
            y = view.bottom;
            return true;
        }
    }
    return false;
}

// Clips the segment a-b to the view. `skip` is how many pixels the start
// moved, so that a style pattern goes on as if they had been drawn.
bool clip_to_view(const Rect& view, Point& a, Point& b, int64_t& skip) {
    skip = 0;
    if (view.contains(a)) {
        if (a == b) {
            return true;
        }
    } else {
        if (a == b) {
            return false;
        }
        if ((a.x < view.left && b.x < view.left) || (a.x > view.right && b.x > view.right) ||
            (a.y < view.top && b.y < view.top) || (a.y > view.bottom && b.y > view.bottom)) {
            return false;
        }
        Point old = a;
        if (!enter_view(view, a.x, a.y, b.x, b.y)) {
            return false;
        }
        skip = std::max(std::abs(int64_t{old.x} - a.x), std::abs(int64_t{old.y} - a.y));
    }
    if (!view.contains(b) && !enter_view(view, b.x, b.y, a.x, a.y)) {
        return false;
    }
    return true;
}

// Walks the major axis one pixel at a time while a single-precision
// accumulator follows the minor axis. The minor coordinate is held within
// the clipped ends, so that rounding drift on a very wide page cannot leave
// the view.
void rasterise(ScreenPage& page, Point a, Point b, uint8_t colour, uint32_t pattern, bool solid) {
    int dx = std::abs(a.x - b.x);
    int dy = std::abs(a.y - b.y);
    uint8_t* pixels = page.pixels.data();
    const ptrdiff_t stride = page.width;
    if (solid && dy == 0) {
        std::memset(pixels + a.y * stride + std::min(a.x, b.x), colour, size_t(dx) + 1);
        return;
    }
    if (solid && dx == 0) {
        uint8_t* p = pixels + std::min(a.y, b.y) * stride + a.x;
        for (int i = 0; i <= dy; ++i, p += stride) {
            *p = colour;
        }
        return;
    }
    bool x_major = dx > dy;
    int major_count = x_major ? dx : dy;
    int major = x_major ? a.x : a.y;
    int major_step = x_major ? (b.x >= a.x ? 1 : -1) : (b.y >= a.y ? 1 : -1);
    int minor_start = x_major ? a.y : a.x;
    int minor_end = x_major ? b.y : b.x;
    int minor_low = std::min(minor_start, minor_end);
    int minor_high = std::max(minor_start, minor_end);
    float slope = static_cast<float>(minor_end - minor_start) / static_cast<float>(major_count);
    float t = static_cast<float>(minor_start);
    for (int i = 0; i <= major_count; ++i) {
        int minor = static_cast<int>(round_half_away(t));
        minor = std::clamp(minor, minor_low, minor_high);
        pattern = std::rotl(pattern, 1);
        if (solid || (pattern & 1u)) {
            if (x_major) {
                pixels[minor * stride + major] = colour;
            } else {
                pixels[major * stride + minor] = colour;
            }
        }
        major += major_step;
        t = t + slope;
    }
}

}  // namespace

void draw_segment(ScreenPage& page, int x1, int y1, int x2, int y2, uint32_t colour,
                  uint16_t style) {
    Rect view = drawable_rect(page);
    if (view.empty()) {
        return;
    }
    Point a{x1, y1};
    Point b{x2, y2};
    int64_t skip = 0;
    if (!clip_to_view(view, a, b, skip)) {
        return;
    }
    uint32_t pattern = std::rotl(uint32_t{style} | uint32_t{style} << 16, int(skip % 16));
    rasterise(page, a, b, static_cast<uint8_t>(colour & page.colour_mask), pattern,
              style == kSolidStyle);
}

void draw_far_segment(ScreenPage& page, double x1, double y1, double x2, double y2, uint32_t colour,
                      uint16_t style) {
    if (!limit_segment(x1, y1, x2, y2)) {
        return;
    }
    draw_segment(page, limited_int(x1), limited_int(y1), limited_int(x2), limited_int(y2), colour,
                 style);
}

void fill_rect(ScreenPage& page, float x1, float y1, float x2, float y2, uint32_t colour) {
    Rect view = drawable_rect(page);
    if (view.empty()) {
        return;
    }
    double left = pixel_coordinate(page, x1, true);
    double top = pixel_coordinate(page, y1, false);
    double right = pixel_coordinate(page, x2, true);
    double bottom = pixel_coordinate(page, y2, false);
    if (std::isnan(left) || std::isnan(top) || std::isnan(right) || std::isnan(bottom)) {
        return;
    }
    if (left > right) {
        std::swap(left, right);
    }
    if (top > bottom) {
        std::swap(top, bottom);
    }
    if (right < view.left || left > view.right || bottom < view.top || top > view.bottom) {
        return;
    }
    // Clamped into the view, so every conversion below is in range.
    Rect box{static_cast<int>(std::max(left, double(view.left))),
             static_cast<int>(std::max(top, double(view.top))),
             static_cast<int>(std::min(right, double(view.right))),
             static_cast<int>(std::min(bottom, double(view.bottom)))};
    uint8_t value = static_cast<uint8_t>(colour & page.colour_mask);
    size_t row_bytes = size_t(box.right - box.left) + 1;
    uint8_t* row = page.pixels.data() + size_t(box.top) * page.width + box.left;
    for (int y = box.top; y <= box.bottom; ++y, row += page.width) {
        std::memset(row, value, row_bytes);
    }
}

void draw_line(Screen& screen, float x1, float y1, float x2, float y2, int32_t colour,
               int32_t box_mode, int32_t style, uint32_t passed) {
    if (screen.errors().pending()) {
        return;
    }
    auto guard = screen.lock();
    ScreenPage* active = screen.page(screen.active_handle());
    if (active == nullptr) {
        return;
    }
    ScreenPage& page = *active;
    if (page.text_only) {
        screen.errors().raise(kIllegalFunctionCall);
        return;
    }
    if (passed & kLineFirstPoint) {
        if (passed & kLineFirstRelative) {
            x1 += page.graphics_x;
            y1 += page.graphics_y;
        }
        page.graphics_x = x1;
        page.graphics_y = y1;
    } else {
        x1 = page.graphics_x;
        y1 = page.graphics_y;
    }
    if (passed & kLineSecondRelative) {
        x2 += page.graphics_x;
        y2 += page.graphics_y;
    }
    page.graphics_x = x2;
    page.graphics_y = y2;

    if (box_mode != kBoxNone && box_mode != kBoxOutline && box_mode != kBoxFilled) {
        return;
    }
    uint32_t draw_colour = (passed & kLineColour) ? static_cast<uint32_t>(colour) : page.foreground;
    page.draw_colour = draw_colour;
    if (box_mode == kBoxFilled) {
        fill_rect(page, x1, y1, x2, y2, draw_colour);
        return;
    }
    // Only the low 16 bits of a given style are a pattern.
    uint16_t pattern = (passed & kLineStyle) ? static_cast<uint16_t>(style) : kSolidStyle;
    double left = pixel_coordinate(page, x1, true);
    double top = pixel_coordinate(page, y1, false);
    double right = pixel_coordinate(page, x2, true);
    double bottom = pixel_coordinate(page, y2, false);
    if (box_mode == kBoxNone) {
        draw_far_segment(page, left, top, right, bottom, draw_colour, pattern);
        return;
    }
    // Each side starts the pattern afresh; the corners are written twice.
    draw_far_segment(page, left, top, right, top, draw_colour, pattern);
    draw_far_segment(page, right, top, right, bottom, draw_colour, pattern);
    draw_far_segment(page, right, bottom, left, bottom, draw_colour, pattern);
    draw_far_segment(page, left, bottom, left, top, draw_colour, pattern);
}
