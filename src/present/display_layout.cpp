// Where the page goes in the window and in full screen: the factor, the
// placement, the Alt+Enter steps and clicks mapped back to the page.
#include "present/display_layout.h"

#include <algorithm>

namespace {

// A picture of the given size in the middle of the surface.
ExclusiveRect centred(Size picture, Size surface) {
    return {(surface.width - picture.width) / 2, (surface.height - picture.height) / 2,
            picture.width, picture.height};
}

// The largest area of proportions width_ratio:height_ratio within the area.
Size largest_of_proportions(int width_ratio, int height_ratio, Size area) {
    // Compared in 64 bits: the products of two sizes may not fit an int.
    if (int64_t{area.width} * height_ratio <= int64_t{area.height} * width_ratio) {
        return {area.width, static_cast<int>(int64_t{area.width} * height_ratio / width_ratio)};
    }
    return {static_cast<int>(int64_t{area.height} * width_ratio / height_ratio), area.height};
}

Size whole_factor_picture(Size page, Size desktop) {
    int factor = largest_factor(page, desktop);
    if (factor == 0) {
        // A desktop smaller than the page: the whole page, scaled down.
        return largest_of_proportions(page.width, page.height, desktop);
    }
    return {page.width * factor, page.height * factor};
}

}  // namespace

int largest_factor(Size page, Size area) {
    if (page.empty() || area.width < 0 || area.height < 0) {
        return 0;
    }
    return std::min(area.width / page.width, area.height / page.height);
}

int start_factor(int requested, Size page, Size desktop) {
    if (desktop.empty() || page.empty()) {
        return std::max(requested, 1);
    }
    if (requested <= 0) {
        Size room{desktop.width * 9 / 10, desktop.height * 9 / 10};
        return std::clamp(largest_factor(page, room), 1, 8);  // the factors --scale allows
    }
    // A window larger than the desktop is never what the player wants: a
    // factor saved on a larger monitor shrinks to this one.
    return std::clamp(largest_factor(page, desktop), 1, requested);
}

int window_factor(const WindowChoice& choice, Size page, Size desktop) {
    if (!choice.resized_to.empty()) {
        return std::max(largest_factor(page, choice.resized_to), 1);
    }
    return start_factor(choice.requested_factor, page, desktop);
}

Placement place_page(Size page, Size desktop, const WindowChoice& choice) {
    Placement placement;
    if (choice.full_screen != FullScreen::kWindow && !desktop.empty()) {
        placement.full_screen = true;
        placement.surface = desktop;
        Size picture = choice.full_screen == FullScreen::kFourByThree
                           ? largest_of_proportions(4, 3, desktop)
                           : whole_factor_picture(page, desktop);
        placement.picture = centred(picture, desktop);
        return placement;
    }
    int factor = window_factor(choice, page, desktop);
    Size picture{page.width * factor, page.height * factor};
    placement.surface = choice.resized_to.empty() ? picture : choice.resized_to;
    // A window smaller than the page cuts it, still centred.
    placement.picture = centred(picture, placement.surface);
    return placement;
}

FullScreen next_full_screen(FullScreen state, Size page, Size desktop) {
    if (desktop.empty()) {
        return FullScreen::kWindow;
    }
    switch (state) {
        case FullScreen::kWindow:
            return FullScreen::kWholeFactor;
        case FullScreen::kWholeFactor:
            return largest_of_proportions(4, 3, desktop) == whole_factor_picture(page, desktop)
                       ? FullScreen::kWindow
                       : FullScreen::kFourByThree;
        case FullScreen::kFourByThree:
            break;
    }
    return FullScreen::kWindow;
}

std::optional<Point> page_point(const Placement& placement, Size page, int x, int y) {
    const ExclusiveRect& picture = placement.picture;
    if (picture.empty() || !picture.contains(x, y)) {
        return std::nullopt;
    }
    return Point{static_cast<int>(int64_t{x - picture.x} * page.width / picture.width),
                 static_cast<int>(int64_t{y - picture.y} * page.height / picture.height)};
}

int first_surface_pixel(int index, int start, int length, int page_length) {
    // The smallest offset d with d * page_length / length >= index, that is
    // index * length / page_length rounded up.
    return start + static_cast<int>((int64_t{index} * length + page_length - 1) / page_length);
}
