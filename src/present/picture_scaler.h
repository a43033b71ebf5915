#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "present/display_layout.h"
#include "present/pixel_frame.h"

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
    ExclusiveRect surface_rect(const ExclusiveRect& page_rect) const;

    // Draws the page rectangle's pixels, as the source gives them, onto the
    // frame (the surface's size).
    void draw(const Frame& frame, const ExclusiveRect& page_rect,
              const PageRowSource& source) const;
    // The same for a page of colour numbers (page width bytes per row) onto an
    // 8-bit surface: the numbers themselves, widened.
    void draw(const IndexedFrame& frame, const ExclusiveRect& page_rect, const uint8_t* page) const;

  private:
    ExclusiveRect within_page(const ExclusiveRect& rect) const;
    // Draws the surface rows under each page row of the rectangle: the first
    // by draw_row (page row y, page columns [first, last), the surface row),
    // the others as copies of it.
    template <typename Pixel>
    void draw_rows(
        const PixelFrame<Pixel>& frame, const ExclusiveRect& page_rect,
        const std::function<void(int y, int first, int last, Pixel* surface_row)>& draw_row) const;
    // Page columns [first, last) drawn into one surface row at the picture's
    // whole factor or through the column table.
    template <typename Pixel>
    void widen_row(const Pixel* page_row, int first, int last, Pixel* surface_row) const;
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
