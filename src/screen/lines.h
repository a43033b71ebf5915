#pragma once

#include <cstdint>

#include "console/screen.h"
#include "screen/geometry.h"

// Bits of `passed` for draw_line.
enum LinePassed : uint32_t {
    kLineFirstPoint = 1,
    kLineSecondRelative = 2,
    kLineFirstRelative = 4,
    kLineColour = 8,
    kLineStyle = 16,
};
enum BoxMode : int32_t { kBoxNone = 0, kBoxOutline = 1, kBoxFilled = 2 };

// The active page that a drawing operation may draw on, or null: while an
// error is pending, before the first display mode, and on a text page, where
// drawing is an illegal function call. Call it holding the page lock.
inline ScreenPage* page_to_draw_on(Screen& screen) {
    if (screen.errors().pending()) {
        return nullptr;
    }
    ScreenPage* page = screen.page(screen.active_handle());
    if (page != nullptr && page->text_only) {
        screen.errors().raise(kIllegalFunctionCall);
        return nullptr;
    }
    return page;
}

// draw_line: a line, box outline or filled box on the active page. Boxes
// include both corners.
void draw_line(Screen& screen, float x1, float y1, float x2, float y2, int32_t colour,
               int32_t box_mode, int32_t style, uint32_t passed);

// Clips the segment a-b to the view, moving the ends that lie outside it to
// where the segment enters it; false when nothing of it is left. `skip` is
// how many pixels the start moved, so that a style pattern goes on as if
// they had been drawn.
bool clip_segment(const InclusiveRect& view, Point& a, Point& b, int64_t& skip);

// Internal steps, also used by circles: integer pixel ends, clipped to the view.
void draw_segment(ScreenPage& page, int x1, int y1, int x2, int y2, uint32_t colour,
                  uint16_t style);
void fill_rect(ScreenPage& page, float x1, float y1, float x2, float y2, uint32_t colour);
// draw_segment for pixel ends that may lie far outside the page or be NaN:
// far ends are pulled back along the segment first, a NaN end draws nothing.
void draw_far_segment(ScreenPage& page, double x1, double y1, double x2, double y2, uint32_t colour,
                      uint16_t style);
