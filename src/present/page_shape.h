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
    Size pixels() const {
        if (kind == PageKind::kText) {
            return {width * cell_width, height * cell_height};
        }
        return {width, height};
    }
    // The page's store: pixel bytes (text: a character and an attribute per
    // cell).
    size_t store_bytes() const {
        size_t bytes_per_pixel = kind == PageKind::kText         ? 2
                                 : kind == PageKind::kTrueColour ? 4
                                                                 : 1;
        return static_cast<size_t>(width) * height * bytes_per_pixel;
    }
    // A page drawn in the colours 0-15 of its palette: a 16-colour page or
    // the text page.
    bool sixteen_colours() const {
        return kind == PageKind::kText || (kind == PageKind::kIndexed && bits_per_pixel <= 4);
    }
    // Kind and size, what a page's pixels and a copy of them must share to
    // be compared.
    bool same_layout(const PageShape& other) const {
        return kind == other.kind && width == other.width && height == other.height;
    }
    bool operator==(const PageShape&) const = default;
};

// The shape of a page; none for a page without its pixel store, which shows
// nothing. Read twice a refresh, under the page lock: inline, so that the
// shape is built where it is kept.
inline std::optional<PageShape> read_page_shape(const ScreenPage& page) {
    PageShape shape;
    shape.kind = page.mode == 0              ? PageKind::kText
                 : page.bits_per_pixel == 32 ? PageKind::kTrueColour
                                             : PageKind::kIndexed;
    shape.width = page.width;
    shape.height = page.height;
    shape.bits_per_pixel = page.bits_per_pixel;
    shape.cell_width = page.cell_width();
    shape.cell_height = page.cell_height();
    shape.cursor_visible = page.cursor_visible != 0;
    shape.cursor_row = page.cursor_row;
    shape.cursor_column = page.cursor_column;
    shape.cursor_first_line = page.cursor_first_line;
    shape.cursor_last_line = page.cursor_last_line;
    size_t size = shape.store_bytes();
    if (size == 0 || page.pixels.size() < size) {
        return std::nullopt;
    }
    return shape;
}
