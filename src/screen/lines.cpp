// Lines and boxes on a page: draw_line, with its clipping to the view and
// its filled and outlined boxes.
#include "screen/lines.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "screen/geometry.h"
#include "screen/row_fill.h"

namespace {

constexpr uint16_t kSolidStyle = 0xFFFF;

// Plain page coordinates below this in magnitude become pixels straight from
// the single (nearest_even_pixel), and lie far within the coordinate limit.
constexpr float kNear = 0x1p23f;

// A float coordinate as a page pixel (still a double: it may lie far out or
// be NaN) with a view's offsets, or its scale as well, applied.
double offset_pixel_coordinate(const ScreenPage& page, float v, bool is_x) {
    double offset = is_x ? page.view_offset_x : page.view_offset_y;
    if (page.coordinate_mode == 2) {
        double scaled = is_x ? double(v) * page.scale_x + page.scale_offset_x
                             : double(v) * page.scale_y + page.scale_offset_y;
        return round_half_even(scaled) + offset;
    }
    return round_half_even(v) + offset;
}

// The same in the page's coordinate mode; plain page pixels, the game's
// case, inline.
inline double pixel_coordinate(const ScreenPage& page, float v, bool is_x) {
    if (page.coordinate_mode == 0) {
        return round_half_even(v);
    }
    return offset_pixel_coordinate(page, v, is_x);
}

// Moves an end point that lies outside the view to where the segment from it
// towards `other` enters the view, trying the right, left, top and bottom
// edges in that order. Returns false when no edge gives an entry.
bool enter_view(const InclusiveRect& view, int& x, int& y, int other_x, int other_y) {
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

}  // namespace

bool clip_segment(const InclusiveRect& view, Point& a, Point& b, int64_t& skip) {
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

namespace {

// The single-precision accumulation t(k + 1) = float(t(k) + slope), which
// puts a line's pixels on the minor axis, held exactly as fixed-point
// integers with 40 fraction bits. The slope, at most one and made of a
// line's integer ends (each at most 65535 pixels long), has its lowest bit at
// 2^-39 or above; every exact sum of such values that falls below 2^24 units
// is a single, and a larger one rounds to a grid coarser than the unit, so
// every t of the walk is a whole number of units.
constexpr int kFractionBits = 40;
constexpr int64_t kUnitsPerPixel = int64_t{1} << kFractionBits;
constexpr int64_t kHalfPixel = kUnitsPerPixel / 2;
constexpr int kSingleMantissaBits = 24;

// float(t + slope) on fixed-point values: the exact sum rounded to the
// single-precision grid of its binade, to nearest with ties to even.
int64_t single_sum(int64_t value, int64_t slope) {
    const int64_t sum = value + slope;
    uint64_t magnitude = sum < 0 ? 0 - static_cast<uint64_t>(sum) : static_cast<uint64_t>(sum);
    const int shift = std::bit_width(magnitude) - kSingleMantissaBits;
    if (shift <= 0) {
        return sum;  // within 24 bits: exact
    }
    const uint64_t unit = uint64_t{1} << shift;
    const uint64_t rest = magnitude & (unit - 1);
    magnitude -= rest;
    if (rest > unit / 2 || (rest == unit / 2 && (magnitude & unit) != 0)) {
        magnitude += unit;
    }
    return sum < 0 ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
}

// round-half-away-from-zero(t) of a fixed-point t.
int64_t nearest_pixel(int64_t value) {
    return value >= 0 ? (value + kHalfPixel) >> kFractionBits
                      : -((kHalfPixel - value) >> kFractionBits);
}

// While t and every exact sum t + slope lie in one binade [2^e, 2^(e+1)),
// whose singles are the multiples of one ulp, and the slope is no tie
// between two multiples, each step adds the slope rounded to a multiple of
// the ulp: a constant. A stretch of the walk is then a plain integer walk,
// free of any rounding, and gives the same values at every step.
struct Stretch {
    int64_t step;   // the constant step x 2^40
    int64_t limit;  // the stretch holds while value < limit (rising) or >= limit
};

// The stretch from a t above zero, or false: t below 2^-17 (its ulp finer
// than the unit) or beyond any page, or a slope that is a tie.
bool constant_stretch(int64_t value, int64_t slope, Stretch& stretch) {
    if (slope == 0) {
        stretch = {0, INT64_MAX};  // t never moves: one stretch, whatever t is
        return true;
    }
    // t from 2^-17 to 2^17: ulps from 2^-40 to 2^-7.
    const int width = value > 0 ? std::bit_width(static_cast<uint64_t>(value)) : 0;
    if (width < kSingleMantissaBits || width > kSingleMantissaBits + 33) {
        return false;
    }
    const int scale = width - kSingleMantissaBits;  // ulp = 2^(scale - 40)
    int64_t rounded_step = slope;
    if (scale > 0) {
        const int64_t half_ulp = int64_t{1} << (scale - 1);
        if ((slope & ((int64_t{1} << scale) - 1)) == half_ulp) {
            return false;  // a tie: its rounding depends on the parity of t
        }
        rounded_step = ((slope + half_ulp) >> scale) * (int64_t{1} << scale);
    }
    stretch.step = rounded_step;
    // Rising: t + slope < 2^(e+1); falling: t + slope >= 2^e.
    stretch.limit =
        slope >= 0 ? (int64_t{1} << width) - slope : (int64_t{1} << (width - 1)) - slope;
    return true;
}

// How many of value, value + step, value + 2 step, ... lie below limit, for
// value < limit and a step above zero whose count is short of a line's
// length: the quotient in doubles, which is off by at most one, made exact
// by two products. It is quicker to wait for than an integer division.
int64_t steps_below(int64_t value, int64_t step, int64_t limit) {
    int64_t count = static_cast<int64_t>(double(limit - value) / double(step));
    if (value + count * step < limit) {
        ++count;
    }
    if (value + (count - 1) * step >= limit) {
        --count;
    }
    return count;
}

// Writes `count` pixels of a solid stretch from `at`, the minor coordinate
// of pixel k being (value + k x step) >> 40. Four pixels a round from one
// value and pointer: their addresses do not wait on each other, and the
// loop's own work is spread over four stores.
[[gnu::noinline]] void walk_solid(uint8_t* at, int count, int64_t value, int64_t step,
                                  ptrdiff_t major_advance, ptrdiff_t minor_stride, uint8_t colour) {
    for (; count >= 4; count -= 4) {
        at[(value >> kFractionBits) * minor_stride] = colour;
        at[major_advance + ((value + step) >> kFractionBits) * minor_stride] = colour;
        at[2 * major_advance + ((value + 2 * step) >> kFractionBits) * minor_stride] = colour;
        at[3 * major_advance + ((value + 3 * step) >> kFractionBits) * minor_stride] = colour;
        at += 4 * major_advance;
        value += 4 * step;
    }
    for (; count > 0; --count, at += major_advance, value += step) {
        at[(value >> kFractionBits) * minor_stride] = colour;
    }
}

// The same for a y-major stretch, as one fixed-point walk over the page's
// bytes: the place of pixel k is (row offset + minor) x 2^40 plus the
// fraction, and each step adds the stride and the slope together, so that a
// pixel costs one add, one shift and one store. `place` must stay below
// 2^63, which pages of up to kLargestColumnPage bytes guarantee.
constexpr size_t kLargestColumnPage = size_t{1} << 22;
[[gnu::noinline]] void walk_column(uint8_t* pixels, int count, int64_t place, int64_t advance,
                                   uint8_t colour) {
    for (; count >= 4; count -= 4) {
        pixels[place >> kFractionBits] = colour;
        pixels[(place + advance) >> kFractionBits] = colour;
        pixels[(place + 2 * advance) >> kFractionBits] = colour;
        pixels[(place + 3 * advance) >> kFractionBits] = colour;
        place += 4 * advance;
    }
    for (; count > 0; --count, place += advance) {
        pixels[place >> kFractionBits] = colour;
    }
}

// Walks the major axis one pixel at a time while the single-precision
// accumulator follows the minor axis: in constant stretches, and one exact
// step wherever the accumulator crosses into another binade, meets a tie or
// comes near zero. The minor coordinate is held within the clipped ends, so
// that rounding drift on a very wide page cannot leave the view.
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
    if (dx == 0 && dy == 0) {
        pattern = std::rotl(pattern, 1);
        if (pattern & 1u) {
            pixels[a.y * stride + a.x] = colour;
        }
        return;
    }
    bool x_major = dx > dy;
    int major_count = x_major ? dx : dy;
    int minor_start = x_major ? a.y : a.x;
    int minor_end = x_major ? b.y : b.x;
    int minor_low = std::min(minor_start, minor_end);
    int minor_high = std::max(minor_start, minor_end);
    float slope_single =
        static_cast<float>(minor_end - minor_start) / static_cast<float>(major_count);
    const int64_t slope = static_cast<int64_t>(double(slope_single) * 0x1p40);
    bool rising = slope >= 0;
    int major_step = x_major ? (b.x >= a.x ? 1 : -1) : (b.y >= a.y ? 1 : -1);
    uint8_t* line = pixels + (x_major ? a.x : a.y * stride);
    const ptrdiff_t major_advance = x_major ? major_step : major_step * stride;
    const ptrdiff_t minor_stride = x_major ? stride : 1;
    // A stretch also stops where a pixel would need holding within the
    // minor ends; the exact steps below hold it.
    const int64_t end_limit = rising ? (int64_t{minor_high} + 1) * kUnitsPerPixel - kHalfPixel
                                     : int64_t{minor_low} * kUnitsPerPixel - kHalfPixel;
    int64_t value = int64_t{minor_start} * kUnitsPerPixel;
    const bool column_walk = !x_major && page.pixels.size() <= kLargestColumnPage;
    int i = 0;
    uint8_t* at = line;
    while (i <= major_count) {
        Stretch stretch;
        if (constant_stretch(value, slope, stretch)) {
            const int64_t step = stretch.step;
            const int left = major_count + 1 - i;
            // Steps before the stretch reaches its limit: value < limit while
            // rising, value >= limit while falling.
            // When the last pixel left is still within, the stretch holds to
            // the end without a division.
            int64_t room = 0;
            const int64_t last = value + (left - 1) * step;
            if (rising) {
                int64_t limit = std::min(stretch.limit, end_limit);
                room = last < limit ? left : value >= limit ? 0 : steps_below(value, step, limit);
            } else {
                int64_t limit = std::max(stretch.limit, end_limit);
                room = last >= limit   ? left
                       : value < limit ? 0
                                       : steps_below(-value, -step, -limit + 1);
            }
            const int s = static_cast<int>(std::min<int64_t>(room, left));
            // t is not below zero here: rounding half up is adding a half
            // before the shift.
            int64_t rounding = value + kHalfPixel;
            uint8_t* const end = at + s * major_advance;
            if (solid) {
                // The common directions as constants, so that each pixel's
                // address is one addressing form: x-major lines step one
                // byte, y-major lines move one byte on the minor axis.
                if (major_advance == 1) {
                    walk_solid(at, s, rounding, step, 1, minor_stride, colour);
                } else if (major_advance == -1) {
                    walk_solid(at, s, rounding, step, -1, minor_stride, colour);
                } else if (column_walk) {
                    walk_column(pixels, s, (at - pixels) * kUnitsPerPixel + rounding,
                                major_advance * kUnitsPerPixel + step, colour);
                } else {
                    walk_solid(at, s, rounding, step, major_advance, 1, colour);
                }
                at = end;
            } else {
                for (; at != end; at += major_advance, rounding += step) {
                    pattern = std::rotl(pattern, 1);
                    if (pattern & 1u) {
                        at[(rounding >> kFractionBits) * minor_stride] = colour;
                    }
                }
            }
            value += s * step;
            i += s;
            if (i > major_count) {
                break;
            }
        }
        // One exact step.
        pattern = std::rotl(pattern, 1);
        if (solid || (pattern & 1u)) {
            int64_t minor = std::clamp<int64_t>(nearest_pixel(value), minor_low, minor_high);
            at[minor * minor_stride] = colour;
        }
        value = single_sum(value, slope);
        ++i;
        at += major_advance;
    }
}

// Fills a box of the page, both corners included, row by row.
void fill_box(ScreenPage& page, const InclusiveRect& box, uint8_t value) {
    const size_t stride = page.width;
    fill_rows(page.pixels.data() + size_t(box.top) * stride + size_t(box.left),
              size_t(box.right - box.left) + 1, size_t(box.bottom - box.top) + 1, stride, value);
}

// A solid box outline straight to rows and columns: the same pixels as its
// four sides drawn as segments, each side clipped to the view.
void outline_box(ScreenPage& page, const InclusiveRect& view, int x1, int y1, int x2, int y2,
                 uint8_t value) {
    const int left = std::max(std::min(x1, x2), view.left);
    const int right = std::min(std::max(x1, x2), view.right);
    const int top = std::max(std::min(y1, y2), view.top);
    const int bottom = std::min(std::max(y1, y2), view.bottom);
    for (int y : {y1, y2}) {
        if (left <= right && view.top <= y && y <= view.bottom) {
            fill_box(page, {left, y, right, y}, value);
        }
    }
    for (int x : {x1, x2}) {
        if (top <= bottom && view.left <= x && x <= view.right) {
            uint8_t* at = page.pixels.data() + size_t(top) * page.width + size_t(x);
            for (int y = top; y <= bottom; ++y, at += page.width) {
                *at = value;
            }
        }
    }
}

// A box's four corner coordinates as page pixels. Ends far out stop at the
// coordinate limit, which lies beyond every view: the same box within it.
// False when one is NaN. Out of line: the game's whole pixels take the
// short way in box_pixels below.
[[gnu::noinline]] bool rounded_box_pixels(const ScreenPage& page, float x1, float y1, float x2,
                                          float y2, int& left, int& top, int& right, int& bottom) {
    if (page.coordinate_mode == 0 && std::fabs(x1) < kNear && std::fabs(y1) < kNear &&
        std::fabs(x2) < kNear && std::fabs(y2) < kNear) {
        // Plain page pixels near the page, the game's case: no detour
        // through doubles.
        left = nearest_even_pixel(x1);
        top = nearest_even_pixel(y1);
        right = nearest_even_pixel(x2);
        bottom = nearest_even_pixel(y2);
        return true;
    }
    const double l = pixel_coordinate(page, x1, true), t = pixel_coordinate(page, y1, false);
    const double r = pixel_coordinate(page, x2, true), b = pixel_coordinate(page, y2, false);
    if (std::isnan(l) || std::isnan(t) || std::isnan(r) || std::isnan(b)) {
        return false;
    }
    left = limited_int(l);
    top = limited_int(t);
    right = limited_int(r);
    bottom = limited_int(b);
    return true;
}

inline bool box_pixels(const ScreenPage& page, float x1, float y1, float x2, float y2, int& left,
                       int& top, int& right, int& bottom) {
    int32_t pixels[4];
    if (page.coordinate_mode == 0 && whole_pixels(x1, y1, x2, y2, pixels)) {
        left = pixels[0];
        top = pixels[1];
        right = pixels[2];
        bottom = pixels[3];
        return true;
    }
    return rounded_box_pixels(page, x1, y1, x2, y2, left, top, right, bottom);
}

}  // namespace

void draw_segment(ScreenPage& page, int x1, int y1, int x2, int y2, uint32_t colour,
                  uint16_t style) {
    InclusiveRect view = drawable_rect(page);
    if (view.empty()) {
        return;
    }
    Point a{x1, y1};
    Point b{x2, y2};
    int64_t skip = 0;
    // Segments within the view, the common case, need no clipping.
    if (!(view.contains(a) && view.contains(b)) && !clip_segment(view, a, b, skip)) {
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

namespace {

// fill_rect's body, here so that draw_line's boxes, the game's most frequent
// drawing, have it without a call.
inline void fill_page_rect(ScreenPage& page, float x1, float y1, float x2, float y2,
                           uint32_t colour) {
    InclusiveRect view = drawable_rect(page);
    int l, t, r, b;
    if (view.empty() || !box_pixels(page, x1, y1, x2, y2, l, t, r, b)) {
        return;
    }
    InclusiveRect box =
        InclusiveRect{std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)}.intersected(
            view);
    if (!box.empty()) {
        fill_box(page, box, static_cast<uint8_t>(colour & page.colour_mask));
    }
}

}  // namespace

void fill_rect(ScreenPage& page, float x1, float y1, float x2, float y2, uint32_t colour) {
    fill_page_rect(page, x1, y1, x2, y2, colour);
}

void draw_line(Screen& screen, float x1, float y1, float x2, float y2, int32_t colour,
               int32_t box_mode, int32_t style, uint32_t passed) {
    auto guard = screen.lock();
    ScreenPage* active = page_to_draw_on(screen);
    if (active == nullptr) {
        return;
    }
    ScreenPage& page = *active;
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
        fill_page_rect(page, x1, y1, x2, y2, draw_colour);
        return;
    }
    // Only the low 16 bits of a given style are a pattern.
    uint16_t pattern = (passed & kLineStyle) ? static_cast<uint16_t>(style) : kSolidStyle;
    int32_t ends[4];
    if (box_mode == kBoxOutline && pattern == kSolidStyle && page.coordinate_mode == 0 &&
        whole_pixels(x1, y1, x2, y2, ends)) {
        // The game's bar frames: whole page pixels, as the rounding below
        // would leave them.
        InclusiveRect view = drawable_rect(page);
        if (!view.empty()) {
            outline_box(page, view, ends[0], ends[1], ends[2], ends[3],
                        static_cast<uint8_t>(draw_colour & page.colour_mask));
        }
        return;
    }
    if (box_mode == kBoxNone && page.coordinate_mode == 0 && std::fabs(x1) < kNear &&
        std::fabs(y1) < kNear && std::fabs(x2) < kNear && std::fabs(y2) < kNear) {
        // Plain page pixels near the page, the game's case: ends that need
        // no limiting, so no detour through doubles.
        draw_segment(page, nearest_even_pixel(x1), nearest_even_pixel(y1), nearest_even_pixel(x2),
                     nearest_even_pixel(y2), draw_colour, pattern);
        return;
    }
    double left = pixel_coordinate(page, x1, true);
    double top = pixel_coordinate(page, y1, false);
    double right = pixel_coordinate(page, x2, true);
    double bottom = pixel_coordinate(page, y2, false);
    if (box_mode == kBoxNone) {
        draw_far_segment(page, left, top, right, bottom, draw_colour, pattern);
        return;
    }
    const bool near = std::fabs(left) <= kCoordinateLimit && std::fabs(top) <= kCoordinateLimit &&
                      std::fabs(right) <= kCoordinateLimit && std::fabs(bottom) <= kCoordinateLimit;
    if (pattern == kSolidStyle && near) {
        InclusiveRect view = drawable_rect(page);
        if (!view.empty()) {
            outline_box(page, view, static_cast<int>(left), static_cast<int>(top),
                        static_cast<int>(right), static_cast<int>(bottom),
                        static_cast<uint8_t>(draw_colour & page.colour_mask));
        }
        return;
    }
    // Each side starts the pattern afresh; the corners are written twice.
    draw_far_segment(page, left, top, right, top, draw_colour, pattern);
    draw_far_segment(page, right, top, right, bottom, draw_colour, pattern);
    draw_far_segment(page, right, bottom, left, bottom, draw_colour, pattern);
    draw_far_segment(page, left, bottom, left, top, draw_colour, pattern);
}
