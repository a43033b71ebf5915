// The shape of the display page as the refresh sees it: kind, size, cells.
#include "present/page_shape.h"

Size PageShape::pixels() const {
    if (kind == PageKind::kText) {
        return {width * cell_width, height * cell_height};
    }
    return {width, height};
}

size_t PageShape::store_bytes() const {
    // A text page of 80 by 25 cells takes 4000 bytes; an indexed page takes one byte per pixel
    // even when it has only 16 colours.
    size_t bytes_per_pixel = kind == PageKind::kText ? 2 : kind == PageKind::kTrueColour ? 4 : 1;
    return static_cast<size_t>(width) * height * bytes_per_pixel;
}

bool PageShape::sixteen_colours() const {
    return kind == PageKind::kText || (kind == PageKind::kIndexed && bits_per_pixel <= 4);
}

std::optional<PageShape> read_page_shape(const ScreenPage& page) {
    PageShape shape;
    // Mode 0 is tested first, so a text page stays text whatever its bits_per_pixel says.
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
    // PageSnapshot::take copies store_bytes() bytes out of page.pixels without a check of its own,
    // so a store shorter than that must be turned away here.
    if (size == 0 || page.pixels.size() < size) {
        return std::nullopt;
    }
    return shape;
}
