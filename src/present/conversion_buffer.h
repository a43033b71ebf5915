#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "console/page.h"
#include "present/pixel_frame.h"
#include "present/window.h"
#include "screen/geometry.h"

// A window-sized picture in 32-bit pixels of the Palette's layout, for a
// surface in another layout (16 bits, other masks, or 8 bits under a page
// that is not drawn in 16 colours): the refresh draws here as on a surface
// of its own, then stores what it drew into the surface in the surface's
// layout.
class ConversionBuffer {
  public:
    // The buffer as a frame of the surface's size, for drawing on; what it
    // holds stays while the size does.
    Frame frame(int width, int height);
    // Stores the rectangles of the buffer into the surface (at least the
    // buffer's size): each pixel placed where the surface's masks want its
    // channels, or on an 8-bit surface the palette's entry of its colour, or
    // the nearest one.
    void store(const SurfacePixels& surface, const std::vector<ExclusiveRect>& rects,
               const Palette& palette);
    // The memory back, when the surface takes the Palette's layout.
    void release();

  private:
    uint8_t entry_for(uint32_t colour, const Palette& palette);

    std::vector<uint32_t> pixels_;
    int width_ = 0;
    // 8-bit surfaces: the entry of each colour stored so far, and the
    // palette they are entries of.
    std::unordered_map<uint32_t, uint8_t> entries_;
    Palette entries_palette_{};
};
