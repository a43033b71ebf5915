#pragma once

#include <array>
#include <set>

#include "present/display_layout.h"
#include "present/window.h"

// Which surface the refresh asks the window for, and what it does when the
// display refuses one: pure rules over what the display has said so far.

// A mode that cannot be set is tried on this many refreshes before the
// refresh falls back to the other surface depths.
inline constexpr int kModeSetAttempts = 3;

// The surface a refresh wants.
struct ModeWish {
    Size surface;
    bool full_screen = false;
    // The page is drawn in 16 colours (an 8-bit surface takes its numbers).
    bool sixteen_colours = true;
};

// What the display has said about the modes asked for so far.
struct ModeHistory {
    // Depths that failed on this display while a later one opened: never
    // asked for again.
    std::set<SurfaceDepth> refused;
    // Refreshes in a row on which the wanted mode failed.
    int failed_refreshes = 0;

    bool operator==(const ModeHistory&) const = default;
};

// The depths to ask for, best first: 8 bits for a page of 16 colours, whose
// colour numbers then go onto the surface as they are; 32 bits for the others.
constexpr std::array<SurfaceDepth, 3> depth_order(bool sixteen_colours) {
    using enum SurfaceDepth;
    if (sixteen_colours) {
        return {kIndexed, kTrueColour, kAnyFormat};
    }
    return {kTrueColour, kAnyFormat, kIndexed};
}

// The depth a refresh asks for first: the best one the display has not
// refused. Asked on every refresh: inline.
inline SurfaceDepth wanted_depth(const ModeWish& wish, const ModeHistory& history) {
    const std::array<SurfaceDepth, 3> order = depth_order(wish.sixteen_colours);
    for (SurfaceDepth depth : order) {
        if (history.refused.count(depth) == 0) {
            return depth;
        }
    }
    // A depth is refused only when a later one opened, so one is always
    // left; should none be, the best is asked for again.
    return order.front();
}

// The request for the wished surface at a depth: a window is resizable, a
// full screen is not.
VideoModeRequest mode_request(const ModeWish& wish, SurfaceDepth depth);

// What the refresh does after the display refused a request.
struct ModeStep {
    enum class Action {
        kAsk,                 // ask for `request` at once, in this refresh
        kWaitForNextRefresh,  // ask for the wanted mode again next time
        kLeaveFullScreen,     // full screen is out of reach: try the window
        kGiveUp,              // no surface at all: the program ends
    };
    Action action = Action::kGiveUp;
    VideoModeRequest request;  // for kAsk
    ModeHistory history;       // what the display has said, from now on
};

// A display may refuse a mode for a moment (a server busy with another
// change): the wanted mode is asked for again on the next refreshes, up to
// kModeSetAttempts in all, then the depths after it at once, each once, and
// never endlessly. Out of depths, a full screen gives way to the window
// (starting afresh there) and a window gives up.
ModeStep after_refusal(const ModeWish& wish, const ModeHistory& history,
                       const VideoModeRequest& refused);

// After a request opened: the depths before it that failed are refused from
// now on, and the failures are forgotten.
ModeHistory after_opening(const ModeWish& wish, const ModeHistory& history, SurfaceDepth opened);
