#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "host/display_layout.h"

// 32-bit pixels in the Palette's layout (0x..RRGGBB), stride pixels per row.
struct Frame {
    uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;

    uint32_t* row(int y) const { return pixels + static_cast<size_t>(y) * stride; }
    void fill(uint32_t colour) const;
    // Fills everything outside the rectangle.
    void fill_outside(const PixelRect& rect, uint32_t colour) const;
};

// Writes `count` pixels of page row y from column x into `out`.
using PageRowSource = std::function<void(int y, int x, int count, uint32_t* out)>;

// Draws the page onto the surface at a placement, nearest-neighbour: each
// surface pixel shows the page pixel under it, so at a whole factor every
// page pixel is a square block, and in a stretched picture neighbouring
// columns and rows differ by at most one pixel.
class PictureScaler {
  public:
    PictureScaler(const Placement& placement, Size page);

    bool made_for(const Placement& placement, Size page) const {
        return placement == placement_ && page == page_;
    }

    // The part of the surface that the page rectangle covers, cut to the
    // surface.
    PixelRect surface_rect(const PixelRect& page_rect) const;

    // Draws the page rectangle's pixels, as the source gives them, onto the
    // frame (the surface's size).
    void draw(const Frame& frame, const PixelRect& page_rect, const PageRowSource& source) const;

  private:
    PixelRect within_page(const PixelRect& rect) const;
    // Page columns [first, last) drawn into one surface row at the picture's
    // whole factor or through the column table.
    void widen_row(const uint32_t* page_row, int first, int last, uint32_t* surface_row) const;
    int first_x(int column) const { return first_x_[static_cast<size_t>(column)]; }
    int first_y(int row) const { return first_y_[static_cast<size_t>(row)]; }

    Placement placement_;
    Size page_;
    // The picture's whole factor across, or 0 for a stretched width.
    int factor_x_ = 0;
    // The page column of each surface column.
    std::vector<int> column_of_;
    // The first surface column of each page column and the first surface row
    // of each page row, one more for the end.
    std::vector<int> first_x_;
    std::vector<int> first_y_;
    mutable std::vector<uint32_t> page_row_;
};
