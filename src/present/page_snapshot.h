#pragma once

#include <cstdint>
#include <vector>

#include "console/page.h"
#include "present/page_shape.h"
#include "screen/geometry.h"

// What changed on the page since the last refresh.
struct PageChanges {
    // Everything is to be drawn again: a new page or palette, or asked for.
    bool full = false;
    // The page rectangles to draw again, top to bottom; the whole page when
    // full, and for the pages that find their changes as they are drawn
    // (text and 32-bit pages).
    std::vector<ExclusiveRect> rects;
};

// The page as the last refresh drew it: a copy of its pixels (or text cells)
// and its palette, brought up to date with the page under the page lock, so
// that drawing from it needs no lock.
class PageSnapshot {
  public:
    // Brings the copy up to date with the page, of the given shape; `writes`
    // is the screen's write count, which tells whether anything was drawn at
    // all. full_wanted: everything again, whatever changed.
    PageChanges take(const ScreenPage& page, const PageShape& shape, uint64_t writes,
                     bool full_wanted);

    const uint8_t* pixels() const { return pixels_.data(); }
    const Palette& palette() const { return palette_; }

  private:
    std::vector<uint8_t> pixels_;
    PageShape shape_;
    bool have_copy_ = false;
    uint64_t writes_ = 0;  // the screen's write count at the copy
    Palette palette_{};
};
