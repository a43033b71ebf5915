#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "console/page.h"

// A pixel position on a page, 0-based with y downwards.
struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point&) const = default;
};

// A rectangle of pixels that includes both corners: (left, top) and
// (right, bottom) are inside it. Empty when right < left or bottom < top.
// The drawing operations work in these, as the view and box corners come.
struct InclusiveRect {
    int left = 0;
    int top = 0;
    int right = -1;
    int bottom = -1;

    bool empty() const { return right < left || bottom < top; }
    bool contains(int x, int y) const { return left <= x && x <= right && top <= y && y <= bottom; }
    bool contains(Point p) const { return contains(p.x, p.y); }
    InclusiveRect intersected(const InclusiveRect& other) const {
        return {std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
                std::min(bottom, other.bottom)};
    }
};

// A rectangle of pixels that excludes its far edges: x .. x + width - 1 and
// y .. y + height - 1 are inside it. Empty when width <= 0 or height <= 0.
// The path from the page to the window works in these (changed bands,
// surface rectangles, the dialog's parts).
struct ExclusiveRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool empty() const { return width <= 0 || height <= 0; }
    bool contains(int px, int py) const {
        return px >= x && px < x + width && py >= y && py < y + height;
    }
    bool operator==(const ExclusiveRect&) const = default;
};

// The pixels a drawing operation may write: the graphics view, cut down to
// the page itself so that an odd view can never send a write out of the
// store. Empty for pages that do not hold one byte per pixel.
inline InclusiveRect drawable_rect(const ScreenPage& page) {
    if (page.text_only || page.bytes_per_pixel != 1 ||
        page.pixels.size() < static_cast<size_t>(page.width) * page.height) {
        return {};
    }
    InclusiveRect view{page.view_x1, page.view_y1, page.view_x2, page.view_y2};
    return view.intersected({0, 0, page.width - 1, page.height - 1});
}

// Line and box ends are kept within this distance of the page origin before
// they become integers: far enough out that no page can tell, near enough
// that differences of two ends still fit an int.
inline constexpr double kCoordinateLimit = 1 << 30;

// Nearest integer, a tie going to the even one (10.5 -> 10, 11.5 -> 12),
// whatever the floating-point rounding mode. NaN and infinities pass through.
inline double round_half_even(double v) {
    if (std::fabs(v) < 0x1p31) {
        // The common case without a library call: truncate, then step by
        // the fraction left.
        double whole = static_cast<double>(static_cast<int64_t>(v));
        double fraction = v - whole;
        if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0)) {
            return whole + 1.0;
        }
        if (fraction < -0.5 || (fraction == -0.5 && std::fmod(whole, 2.0) != 0.0)) {
            return whole - 1.0;
        }
        return whole;
    }
    double below = std::floor(v);
    double fraction = v - below;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(below, 2.0) != 0.0)) {
        return below + 1.0;
    }
    return below;
}

// The same for a single below 2^23 in magnitude, as an integer: there the
// integer part and the fraction are exact.
inline int32_t nearest_even_pixel(float v) {
    const int32_t whole = static_cast<int32_t>(v);  // toward zero
    const float fraction = v - static_cast<float>(whole);
    if (fraction == 0.0f) {
        return whole;  // a whole pixel already, the common case
    }
    const bool odd = (whole & 1) != 0;
    if (fraction > 0.5f || (fraction == 0.5f && odd)) {
        return whole + 1;
    }
    if (fraction < -0.5f || (fraction == -0.5f && odd)) {
        return whole - 1;
    }
    return whole;
}

// Four singles as pixels when all four are whole and below 2^23 in
// magnitude, a box's ends in plain page pixels as the game draws them: the
// same pixels as nearest_even_pixel, all four at once. False when one is
// not (a fraction, far out, an infinity or NaN), for the general rounding.
inline bool whole_pixels(float a, float b, float c, float d, int32_t (&pixels)[4]) {
#ifdef __SSE2__
    const __m128 v = _mm_setr_ps(a, b, c, d);
    const __m128i whole = _mm_cvttps_epi32(v);
    const __m128 near = _mm_cmplt_ps(_mm_andnot_ps(_mm_set1_ps(-0.0f), v), _mm_set1_ps(0x1p23f));
    const __m128 exact = _mm_cmpeq_ps(_mm_cvtepi32_ps(whole), v);
    if (_mm_movemask_ps(_mm_and_ps(near, exact)) != 0xF) {
        return false;
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels), whole);
    return true;
#else
    const float ends[4] = {a, b, c, d};
    for (int i = 0; i < 4; ++i) {
        if (!(std::fabs(ends[i]) < 0x1p23f) ||
            static_cast<float>(static_cast<int32_t>(ends[i])) != ends[i]) {
            return false;
        }
        pixels[i] = static_cast<int32_t>(ends[i]);
    }
    return true;
#endif
}

// The same for any single, as drawing coordinates come: every single of
// 2^23 or more is whole already.
inline double round_half_even(float v) {
    if (!(std::fabs(v) < 0x1p23f)) {
        return v;  // whole already, an infinity or NaN
    }
    return nearest_even_pixel(v);
}

// t + 0.5 truncated toward zero for t >= 0, t - 0.5 truncated for t < 0.
inline double round_half_away(double v) {
    double shifted = v >= 0 ? v + 0.5 : v - 0.5;
    if (std::fabs(shifted) < 0x1p62) {
        return static_cast<double>(static_cast<int64_t>(shifted));
    }
    return std::trunc(shifted);  // already whole, or NaN
}

// An integer-valued double as an int, clamped to +-kCoordinateLimit so that
// the conversion is always defined. NaN must be ruled out by the caller.
inline int limited_int(double v) {
    return static_cast<int>(std::clamp(v, -kCoordinateLimit, kCoordinateLimit));
}

// Pulls the ends of a segment that lie beyond +-kCoordinateLimit back along
// the segment to that square, so that they can become ints without bending
// the line on the page. Infinite ends count as very far ends. False when the
// segment misses the square, and so every page, or when an end is NaN.
bool limit_far_segment(double& x1, double& y1, double& x2, double& y2);
inline bool limit_segment(double& x1, double& y1, double& x2, double& y2) {
    // Near ends (the false also of NaN) need nothing.
    if (std::fabs(x1) <= kCoordinateLimit && std::fabs(y1) <= kCoordinateLimit &&
        std::fabs(x2) <= kCoordinateLimit && std::fabs(y2) <= kCoordinateLimit) {
        return true;
    }
    return limit_far_segment(x1, y1, x2, y2);
}
