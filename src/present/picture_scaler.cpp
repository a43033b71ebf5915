// The nearest-neighbour scaler from page pixels to surface pixels, at a
// whole factor or stretched.
#include "present/picture_scaler.h"

#include <algorithm>
#include <cstring>

namespace {

// 0 stands for "no whole factor": 1280 over 640 gives 2, while 960 over 640 gives 0 and sends
// widen_row down its column-by-column path.
int whole_factor(int length, int page_length) {
    return page_length > 0 && length % page_length == 0 ? length / page_length : 0;
}

// A pixel twice over, for one store.
uint64_t doubled(uint32_t pixel) {
    // The pixel is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    // Both halves are equal, so byte order does not matter.
    return pixel | uint64_t{pixel} << 32;
}
uint16_t doubled(uint8_t pixel) {
    return static_cast<uint16_t>(pixel | pixel << 8);
}

}  // namespace

// Works out the mapping once, in both directions: column_of_ leads from a surface column to its
// page column, first_x_ and first_y_ from a page column or row to its first surface pixel. The
// draws then only look these up.
PictureScaler::PictureScaler(const Placement& placement, Size page)
    : placement_(placement),
      page_(page),
      factor_x_(whole_factor(placement.picture.width, page.width)),
      page_row_(static_cast<size_t>(std::max(page.width, 0))) {
    const ExclusiveRect& picture = placement_.picture;
    column_of_.resize(static_cast<size_t>(std::max(placement_.surface.width, 0)));
    for (int x = 0; x < placement_.surface.width; ++x) {
        // Columns outside the picture are never drawn; clamped all the same.
        int64_t column =
            picture.width > 0 ? int64_t{x - picture.x} * page_.width / picture.width : 0;
        // With the picture at x 40, 960 wide for 640 page columns, surface columns 40 and 41 show
        // page column 0 and column 42 shows page column 1.
        column_of_[x] = static_cast<int>(std::clamp<int64_t>(column, 0, page_.width - 1));
    }
    if (page_.empty()) {
        return;  // nothing to draw, ever
    }
    // One entry more than there are columns: the extra one is the end of the last column, so a
    // rectangle's right edge can be looked up like its left.
    for (int column = 0; column <= page_.width; ++column) {
        first_x_.push_back(first_surface_pixel(column, picture.x, picture.width, page_.width));
    }
    for (int row = 0; row <= page_.height; ++row) {
        first_y_.push_back(first_surface_pixel(row, picture.y, picture.height, page_.height));
    }
}

ExclusiveRect PictureScaler::within_page(const ExclusiveRect& rect) const {
    int left = std::clamp(rect.x, 0, page_.width);
    // Clamping from left upwards keeps the width from going negative: on a 640-wide page, a
    // rectangle at x 700 becomes an empty one at 640.
    int right = std::clamp(rect.x + rect.width, left, page_.width);
    int top = std::clamp(rect.y, 0, page_.height);
    int bottom = std::clamp(rect.y + rect.height, top, page_.height);
    return {left, top, right - left, bottom - top};
}

ExclusiveRect PictureScaler::surface_rect(const ExclusiveRect& asked) const {
    ExclusiveRect page_rect = within_page(asked);
    if (page_.empty() || placement_.picture.empty() || page_rect.empty()) {
        return {};
    }
    int left = std::max(first_x(page_rect.x), 0);
    int right = std::min(first_x(page_rect.x + page_rect.width), placement_.surface.width);
    int top = std::max(first_y(page_rect.y), 0);
    int bottom = std::min(first_y(page_rect.y + page_rect.height), placement_.surface.height);
    // This happens when the part asked for lies beyond the surface's edge, or when a scaled-down
    // picture has no surface pixel for it.
    if (left >= right || top >= bottom) {
        return {};
    }
    return {left, top, right - left, bottom - top};
}

// Both rows are indexed from their own column 0, and first and last are page columns, last
// excluded.
template <typename Pixel>
void PictureScaler::widen_row(const Pixel* page_row, int first, int last,
                              Pixel* surface_row) const {
    const ExclusiveRect& picture = placement_.picture;
    // The whole-factor loops below write without clipping, so they are used only when the picture
    // lies fully within the surface's width.
    bool inside = picture.x >= 0 && picture.x + picture.width <= placement_.surface.width;
    if (factor_x_ == 0 || !inside) {
        // Stretched, or cut by the surface's edge: column by column.
        int left = std::max(first_x(first), 0);
        int right = std::min(first_x(last), placement_.surface.width);
        for (int x = left; x < right; ++x) {
            surface_row[x] = page_row[column_of_[x]];
        }
        return;
    }
    Pixel* to = surface_row + first_x(first);
    if (factor_x_ == 2) {
        // The common factor on today's desktops: two pixels in one store.
        for (int column = first; column < last; ++column, to += 2) {
            auto pair = doubled(page_row[column]);
            // Copied with memcpy because the target pixel need not be aligned for the wider pair.
            std::memcpy(to, &pair, sizeof pair);
        }
        return;
    }
    for (int column = first; column < last; ++column, to += factor_x_) {
        std::fill_n(to, factor_x_, page_row[column]);
    }
}

// Has draw_row fill the first surface row of each page row, then copies it to the other surface
// rows that page row covers, so the colour work is done once per page row.
template <typename Pixel>
void PictureScaler::draw_rows(
    const PixelFrame<Pixel>& frame, const ExclusiveRect& asked,
    const std::function<void(int y, int first, int last, Pixel* surface_row)>& draw_row) const {
    ExclusiveRect page_rect = within_page(asked);
    ExclusiveRect area = surface_rect(page_rect);
    // Rows and columns are clipped to the placement's surface, not to the frame, so a smaller
    // frame would be written past its end.
    if (area.empty() || frame.width < placement_.surface.width ||
        frame.height < placement_.surface.height) {
        return;
    }
    // The page columns under the area.
    int first = std::max(page_rect.x, column_of_[area.x]);
    // Columns cut off by the surface's edge are left out: at factor 2 with the picture at x -20,
    // drawing starts at page column 10.
    int last = std::min(page_rect.x + page_rect.width, column_of_[area.x + area.width - 1] + 1);
    const size_t area_bytes = static_cast<size_t>(area.width) * sizeof(Pixel);
    for (int y = page_rect.y; y < page_rect.y + page_rect.height; ++y) {
        int top = std::max(first_y(y), area.y);
        int bottom = std::min(first_y(y + 1), area.y + area.height);
        if (top >= bottom) {
            continue;  // a row the scaled-down picture leaves out
        }
        Pixel* surface_row = frame.row(top);
        draw_row(y, first, last, surface_row);
        for (int copy = top + 1; copy < bottom; ++copy) {
            // Only the area's columns are copied, so the pixels beside it keep what they showed.
            std::memcpy(frame.row(copy) + area.x, surface_row + area.x, area_bytes);
        }
    }
}

void PictureScaler::draw(const Frame& frame, const ExclusiveRect& page_rect,
                         const PageRowSource& source) const {
    const int picture_x = placement_.picture.x;
    draw_rows<uint32_t>(frame, page_rect, [&](int y, int first, int last, uint32_t* surface_row) {
        // At factor 1 the source writes straight onto the surface. A negative picture_x is made up
        // for by first, which already skips the hidden columns.
        if (factor_x_ == 1) {
            source(y, first, last - first, surface_row + picture_x + first);
            return;
        }
        // The offset puts each pixel at its own page column in page_row_, where widen_row looks
        // for it. The buffer is shared by the draws of this scaler, so they must not overlap.
        source(y, first, last - first, page_row_.data() + first);
        widen_row(page_row_.data(), first, last, surface_row);
    });
}

void PictureScaler::draw(const IndexedFrame& frame, const ExclusiveRect& page_rect,
                         const uint8_t* page) const {
    const int picture_x = placement_.picture.x;
    draw_rows<uint8_t>(frame, page_rect, [&](int y, int first, int last, uint8_t* surface_row) {
        // page points at the whole page, not at the rectangle, with rows packed at page_.width
        // bytes.
        const uint8_t* page_row = page + static_cast<size_t>(y) * page_.width;
        if (factor_x_ == 1) {
            std::memcpy(surface_row + picture_x + first, page_row + first,
                        static_cast<size_t>(last - first));
            return;
        }
        widen_row(page_row, first, last, surface_row);
    });
}
