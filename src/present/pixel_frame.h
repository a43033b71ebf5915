#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "screen/geometry.h"

// A block of pixels, stride pixels per row: 32-bit pixels in the Palette's
// layout (0x..RRGGBB), or the colour numbers of an 8-bit surface.
template <typename Pixel>
struct PixelFrame {
    Pixel* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;

    Pixel* row(int y) const { return pixels + static_cast<size_t>(y) * stride; }
    void fill(Pixel colour) const {
        for (int y = 0; y < height; ++y) {
            std::fill_n(row(y), width, colour);
        }
    }
    // Fills the part of the rectangle that lies within the frame.
    void fill(const ExclusiveRect& rect, Pixel colour) const {
        int left = std::clamp(rect.x, 0, width);
        int right = std::clamp(rect.x + rect.width, left, width);
        int top = std::clamp(rect.y, 0, height);
        int bottom = std::clamp(rect.y + rect.height, top, height);
        for (int y = top; y < bottom; ++y) {
            std::fill(row(y) + left, row(y) + right, colour);
        }
    }
    // Fills everything outside the rectangle.
    void fill_outside(const ExclusiveRect& rect, Pixel colour) const {
        int left = std::clamp(rect.x, 0, width);
        int right = std::clamp(rect.x + rect.width, left, width);
        int top = std::clamp(rect.y, 0, height);
        int bottom = std::clamp(rect.y + rect.height, top, height);
        for (int y = 0; y < height; ++y) {
            Pixel* line = row(y);
            if (y < top || y >= bottom) {
                std::fill_n(line, width, colour);
                continue;
            }
            std::fill(line, line + left, colour);
            std::fill(line + right, line + width, colour);
        }
    }
};

using Frame = PixelFrame<uint32_t>;
using IndexedFrame = PixelFrame<uint8_t>;
