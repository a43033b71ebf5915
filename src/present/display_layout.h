#pragma once

#include <optional>

#include "present/window.h"
#include "screen/geometry.h"

// Where the page goes in the window, as pure functions of the page size, the
// desktop size and what the player chose: the window's whole factor, a size
// the player gave it, and the full-screen state.

struct Size {
    int width = 0;
    int height = 0;

    bool empty() const { return width <= 0 || height <= 0; }
    bool operator==(const Size&) const = default;
};

// The full-screen states Alt+Enter steps through, in this order.
enum class FullScreen {
    kWindow,
    // The desktop's own size, the page at the largest whole factor in its
    // middle (scaled down to fit on a desktop smaller than the page).
    kWholeFactor,
    // The desktop's own size, the page stretched over its largest 4:3 area.
    kFourByThree,
};

// What the player chose for the window. The window's size follows the page
// (page size x factor) until the player resizes it.
struct WindowChoice {
    FullScreen full_screen = FullScreen::kWindow;
    // The factor asked for at start (1 to 8); 0: the largest that fits.
    int requested_factor = 0;
    // The size the player gave the window; empty while it follows the page.
    Size resized_to;
};

// The surface to ask SDL for, and where the whole page lands on it: the page
// covers picture (which may reach past the surface's edges when the window
// is smaller than the page); surface pixel (x, y) inside it shows page pixel
// ((x - picture.x) * page width / picture.width, likewise for y), rounded
// down. Everything outside the picture is black.
struct Placement {
    Size surface;
    bool full_screen = false;
    ExclusiveRect picture;

    bool operator==(const Placement&) const = default;
};

// The largest whole factor at which the page fits the area; 0 when it does
// not fit at all.
int largest_factor(Size page, Size area);

// The window's factor at start: the largest whose window fits within 90 % of
// the desktop when none is asked for, else the one asked for, made smaller
// when the window would not fit the desktop at all; at least 1. With no
// desktop size known, the one asked for (or 1).
int start_factor(int requested, Size page, Size desktop);

// The window's factor now: for a window the player resized, the largest that
// fits its size (at least 1); otherwise the start factor.
int window_factor(const WindowChoice& choice, Size page, Size desktop);

Placement place_page(Size page, Size desktop, const WindowChoice& choice);

// The state after one Alt+Enter: window -> full screen -> the 4:3 full screen
// (only when its picture differs from the whole factor's) -> window. With no
// desktop size known, the window stays.
FullScreen next_full_screen(FullScreen state, Size page, Size desktop);

// The page pixel under a surface point, none outside the picture.
std::optional<Point> page_point(const Placement& placement, Size page, int x, int y);

// The first surface pixel of page pixel `index` along one axis: the picture
// starts at `start` and is `length` pixels long for `page_length` page
// pixels. Page pixels [a, b) cover surface pixels [first(a), first(b)).
int first_surface_pixel(int index, int start, int length, int page_length);
