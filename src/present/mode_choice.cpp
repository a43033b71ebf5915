// The rules for the surface to ask for and for falling back when the display
// refuses it.
#include "present/mode_choice.h"

#include <algorithm>

VideoModeRequest mode_request(const ModeWish& wish, SurfaceDepth depth) {
    return {wish.surface.width, wish.surface.height, wish.full_screen, !wish.full_screen, depth};
}

ModeStep after_refusal(const ModeWish& wish, const ModeHistory& history,
                       const VideoModeRequest& refused) {
    ModeStep step;
    step.history = history;
    const SurfaceDepth wanted = wanted_depth(wish, history);
    // Only the wanted depth is retried. With three attempts, the first and second refusals wait
    // for the next refresh and the third falls through to the other depths. A refused fallback
    // skips this test and moves on at once.
    if (refused.depth == wanted) {
        if (++step.history.failed_refreshes < kModeSetAttempts) {
            step.action = ModeStep::Action::kWaitForNextRefresh;
            return step;
        }
    }
    // The depths after the refused one that the display has not refused.
    const std::array<SurfaceDepth, 3> order = depth_order(wish.sixteen_colours);
    auto next = std::find(order.begin(), order.end(), refused.depth);
    if (next != order.end()) {
        ++next;
    }
    for (; next != order.end(); ++next) {
        // Searching only after the refused depth means each step moves further along the order, so
        // one refresh cannot ask in circles.
        if (history.refused.count(*next) == 0) {
            step.action = ModeStep::Action::kAsk;
            step.request = mode_request(wish, *next);
            return step;
        }
    }
    if (wish.full_screen) {
        step.action = ModeStep::Action::kLeaveFullScreen;
        // The window starts with an empty history, so depths refused in full screen are asked for
        // again there.
        step.history = {};
        return step;
    }
    step.action = ModeStep::Action::kGiveUp;
    return step;
}

ModeHistory after_opening(const ModeWish& wish, const ModeHistory& history, SurfaceDepth opened) {
    ModeHistory next = history;
    next.failed_refreshes = 0;
    const std::array<SurfaceDepth, 3> order = depth_order(wish.sixteen_colours);
    auto wanted = std::find(order.begin(), order.end(), wanted_depth(wish, history));
    auto at = std::find(order.begin(), order.end(), opened);
    // When 16 colours wanted kIndexed and kAnyFormat opened, both kIndexed and kTrueColour go into
    // the refused set. When the wanted depth itself opened, nothing is added.
    if (wanted < at) {
        next.refused.insert(wanted, at);
    }
    return next;
}
