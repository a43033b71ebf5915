/*
 * Scales a page of pixels onto a surface and fills the area around it. The PictureScaler
 * constructor works out tables between page and surface coordinates, and surface_rect and draw
 * then only look them up, so another placement or page size needs a new scaler. draw fetches each
 * visible page row once from the source, widens it with widen_row and copies the result down for
 * the rows below. Ranges are half-open throughout.
 */
#include "host/picture_scaler.h"

#include <algorithm>
#include <cstring>

void Frame::fill(uint32_t colour) const {
    for (int y = 0; y < height; ++y) {
        std::fill_n(row(y), width, colour);
    }
}

// The rectangle may stick out of the frame or miss it: x -10 with width 50 leaves columns 0 to 39
// untouched. Holding right at or above left, and bottom at or above top, keeps the fill lengths
// from going negative.
void Frame::fill_outside(const PixelRect& rect, uint32_t colour) const {
    int left = std::clamp(rect.x, 0, width);
    int right = std::clamp(rect.x + rect.width, left, width);
    int top = std::clamp(rect.y, 0, height);
    int bottom = std::clamp(rect.y + rect.height, top, height);
    for (int y = 0; y < height; ++y) {
        uint32_t* line = row(y);
        if (y < top || y >= bottom) {
            std::fill_n(line, width, colour);
            continue;
        }
        std::fill(line, line + left, colour);
        std::fill(line + right, line + width, colour);
    }
}

namespace {

// 640 over 320 gives 2; 800 over 320 leaves a remainder and gives 0, which sends widen_row to the
// column table.
int whole_factor(int length, int page_length) {
    return page_length > 0 && length % page_length == 0 ? length / page_length : 0;
}

}  // namespace

PictureScaler::PictureScaler(const Placement& placement, Size page)
    : placement_(placement),
      page_(page),
      factor_x_(whole_factor(placement.picture.width, page.width)),
      page_row_(static_cast<size_t>(std::max(page.width, 0))) {
    const PixelRect& picture = placement_.picture;
    column_of_.resize(static_cast<size_t>(std::max(placement_.surface.width, 0)));
    // With the picture at x 10, 640 wide, and a page of 320, surface column 13 shows page column 3
    // * 320 / 640 = 1. The product is taken in 64 bits so that large sizes cannot overflow it.
    for (int x = 0; x < placement_.surface.width; ++x) {
        // Columns outside the picture are never drawn; clamped all the same.
        int64_t column =
            picture.width > 0 ? int64_t{x - picture.x} * page_.width / picture.width : 0;
        column_of_[x] = static_cast<int>(std::clamp<int64_t>(column, 0, page_.width - 1));
    }
    if (page_.empty()) {
        return;  // nothing to draw, ever
    }
    // Runs one past the last column, so that the end of a range, which may equal the page width,
    // can be looked up like its start.
    for (int column = 0; column <= page_.width; ++column) {
        first_x_.push_back(first_surface_pixel(column, picture.x, picture.width, page_.width));
    }
    for (int row = 0; row <= page_.height; ++row) {
        first_y_.push_back(first_surface_pixel(row, picture.y, picture.height, page_.height));
    }
}

// The clamped edges lie between 0 and the page size, which makes them valid indexes for first_x
// and first_y.
PixelRect PictureScaler::within_page(const PixelRect& rect) const {
    int left = std::clamp(rect.x, 0, page_.width);
    int right = std::clamp(rect.x + rect.width, left, page_.width);
    int top = std::clamp(rect.y, 0, page_.height);
    int bottom = std::clamp(rect.y + rect.height, top, page_.height);
    return {left, top, right - left, bottom - top};
}

PixelRect PictureScaler::surface_rect(const PixelRect& asked) const {
    PixelRect page_rect = within_page(asked);
    if (page_.empty() || placement_.picture.empty() || page_rect.empty()) {
        return {};
    }
    int left = std::max(first_x(page_rect.x), 0);
    int right = std::min(first_x(page_rect.x + page_rect.width), placement_.surface.width);
    int top = std::max(first_y(page_rect.y), 0);
    int bottom = std::min(first_y(page_rect.y + page_rect.height), placement_.surface.height);
    // Also reached in a shrunken picture, where neighbouring page columns can start at the same
    // surface pixel and cover nothing.
    if (left >= right || top >= bottom) {
        return {};
    }
    return {left, top, right - left, bottom - top};
}

void PictureScaler::widen_row(const uint32_t* page_row, int first, int last,
                              uint32_t* surface_row) const {
    const PixelRect& picture = placement_.picture;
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
    // From here on nothing is clipped, which is why a picture crossing the surface's edge took the
    // table above. At a whole factor the blocks touch, so the pointer just moves on by the factor.
    uint32_t* to = surface_row + first_x(first);
    if (factor_x_ == 2) {
        // The common factor on today's desktops: two pixels in one store.
        for (int column = first; column < last; ++column, to += 2) {
            // Both halves hold the same pixel, so the byte order of the machine does not matter.
            uint64_t pair = page_row[column] | uint64_t{page_row[column]} << 32;
            std::memcpy(to, &pair, sizeof pair);
        }
        return;
    }
    for (int column = first; column < last; ++column, to += factor_x_) {
        std::fill_n(to, factor_x_, page_row[column]);
    }
}

// A frame smaller than the surface is left undrawn. page_row_ is scratch space shared by all calls
// on one scaler, so two draws must not run at once, although the method is const.
void PictureScaler::draw(const Frame& frame, const PixelRect& asked,
                         const PageRowSource& source) const {
    PixelRect page_rect = within_page(asked);
    PixelRect area = surface_rect(page_rect);
    if (area.empty() || frame.width < placement_.surface.width ||
        frame.height < placement_.surface.height) {
        return;
    }
    // The page columns under the area.
    int first = std::max(page_rect.x, column_of_[area.x]);
    int last = std::min(page_rect.x + page_rect.width, column_of_[area.x + area.width - 1] + 1);
    const PixelRect& picture = placement_.picture;
    const size_t area_bytes = static_cast<size_t>(area.width) * sizeof(uint32_t);
    for (int y = page_rect.y; y < page_rect.y + page_rect.height; ++y) {
        int top = std::max(first_y(y), area.y);
        int bottom = std::min(first_y(y + 1), area.y + area.height);
        if (top >= bottom) {
            continue;  // a row the scaled-down picture leaves out
        }
        uint32_t* surface_row = frame.row(top);
        if (factor_x_ == 1) {
            // The source writes straight into the frame. With the picture at x -5, first is at
            // least 5, so the write starts no earlier than column 0.
            source(y, first, last - first, surface_row + picture.x + first);
        } else {
            // Stored at its own column number, so widen_row can index the buffer by page column.
            source(y, first, last - first, page_row_.data() + first);
            widen_row(page_row_.data(), first, last, surface_row);
        }
        // Copies just the area's width, leaving the pixels beside it as they were.
        for (int copy = top + 1; copy < bottom; ++copy) {
            std::memcpy(frame.row(copy) + area.x, surface_row + area.x, area_bytes);
        }
    }
}
