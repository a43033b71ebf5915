// The refresh's copy of the display page, and what changed on the page since
// it was taken.
#include "present/page_snapshot.h"

#include <algorithm>
#include <cstring>

#include "present/page_changes.h"

PageChanges PageSnapshot::take(const ScreenPage& page, const PageShape& shape, uint64_t writes,
                               bool full_wanted) {
    PageChanges changes;
    changes.full = full_wanted;
    const bool same_layout = have_copy_ && shape_.same_layout(shape);
    if (shape.kind == PageKind::kIndexed && same_layout && !full_wanted) {
        // A mode's own colours, the entries above them unused.
        size_t entries = size_t{1} << std::min(shape.bits_per_pixel, 8);
        if (std::equal(page.palette.begin(), page.palette.begin() + entries, palette_.begin())) {
            // Nothing drawn since the copy (a prompt waiting for a key):
            // nothing to compare.
            if (writes != writes_) {
                changes.rects = copy_changed_rows(page.pixels.data(), pixels_.data(), shape.width,
                                                  shape.height);
                writes_ = writes;
            }
            return changes;
        }
    }
    // Everything again: a new page, a new palette, a 32-bit or text page
    // (their drawing finds what changed itself), or a full repaint.
    if (shape.kind == PageKind::kIndexed || !same_layout) {
        changes.full = true;
    }
    if (page.palette != palette_) {
        palette_ = page.palette;
        changes.full = true;
    }
    const size_t size = shape.store_bytes();
    pixels_.resize(size);
    std::memcpy(pixels_.data(), page.pixels.data(), size);
    shape_ = shape;
    writes_ = writes;
    have_copy_ = true;
    changes.rects = {{0, 0, shape.pixels().width, shape.pixels().height}};
    return changes;
}
