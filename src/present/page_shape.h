#pragma once

#include <cstddef>
#include <optional>

#include "console/page.h"
#include "present/display_layout.h"

enum class PageKind { kIndexed, kTrueColour, kText };

// What the refresh reads of the display page besides its pixels, taken under
// the page lock: its kind and size, the text page's cells and cursor.
struct PageShape {
    PageKind kind = PageKind::kIndexed;
    int width = 0;  // pixels (text: columns)
    int height = 0;
    int bits_per_pixel = 0;
    int cell_width = 8;
    int cell_height = 16;
    bool cursor_visible = false;
    int cursor_row = 1;  // 1-based, as the page keeps it
    int cursor_column = 1;
    int cursor_first_line = 0;
    int cursor_last_line = 0;

    // The picture's size in pixels (text: the cells drawn).
    Size pixels() const;
    // The page's store: pixel bytes (text: a character and an attribute per
    // cell).
    size_t store_bytes() const;
    // A page drawn in the colours 0-15 of its palette: a 16-colour page or
    // the text page.
    bool sixteen_colours() const;
    // Kind and size, what a page's pixels and a copy of them must share to
    // be compared.
    bool same_layout(const PageShape& other) const {
        return kind == other.kind && width == other.width && height == other.height;
    }
    bool operator==(const PageShape&) const = default;
};

// The shape of a page; none for a page without its pixel store, which shows
// nothing.
std::optional<PageShape> read_page_shape(const ScreenPage& page);
