/*
 * Tests the rules that decide which surface depth to ask for, and what to do when the display
 * refuses it. The functions hold no state of their own: a ModeHistory, made of refused depths and
 * a count of failed attempts, goes in and the updated one comes back, and the caller must carry it
 * to the next call. The tables check single decisions first; the last test then chains
 * wanted_depth, after_refusal and after_opening as a display loop would.
 */
#include "present/mode_choice.h"

#include <gtest/gtest.h>

namespace {

using enum SurfaceDepth;
using Action = ModeStep::Action;

const char* name(SurfaceDepth depth) {
    switch (depth) {
        case kIndexed:
            return "8 bits";
        case kTrueColour:
            return "32 bits";
        case kAnyFormat:
            return "any";
    }
    return "?";
}

TEST(ModeChoice, WantsTheBestDepthNotRefused) {
    struct Case {
        bool sixteen_colours;
        std::set<SurfaceDepth> refused;
        SurfaceDepth wanted;
    };
    // The order of preference depends on the page: 8 bits, 32 bits, any for sixteen colours; 32
    // bits, any, 8 bits otherwise. The first depth in that order that is not in the refused set
    // wins.
    const Case cases[] = {
        {true, {}, kIndexed},
        {true, {kIndexed}, kTrueColour},
        {true, {kIndexed, kTrueColour}, kAnyFormat},
        {false, {}, kTrueColour},
        {false, {kIndexed}, kTrueColour},
        {false, {kTrueColour}, kAnyFormat},
        {false, {kTrueColour, kAnyFormat}, kIndexed},
        {true, {kIndexed, kTrueColour, kAnyFormat}, kIndexed},  // none left: the best again
    };
    for (const Case& c : cases) {
        ModeHistory history{c.refused, 0};
        EXPECT_EQ(wanted_depth({{640, 480}, false, c.sixteen_colours}, history), c.wanted)
            << c.sixteen_colours << " " << c.refused.size();
    }
}

TEST(ModeChoice, RequestIsResizableOnlyInAWindow) {
    EXPECT_EQ(mode_request({{800, 600}, false, true}, kIndexed),
              (VideoModeRequest{800, 600, false, true, kIndexed}));
    EXPECT_EQ(mode_request({{1920, 1080}, true, false}, kAnyFormat),
              (VideoModeRequest{1920, 1080, true, false, kAnyFormat}));
}

// The wanted mode again on the next refreshes, kModeSetAttempts in all, then
// the later depths at once, then the window or nothing.
TEST(ModeChoice, AfterARefusal) {
    struct Case {
        const char* what;
        bool sixteen_colours;
        bool full_screen;
        ModeHistory history;
        SurfaceDepth refused;
        Action action;
        SurfaceDepth next;  // for kAsk
        ModeHistory after;
    };
    // The count rises only when the refused depth is the one wanted first under the given history.
    // With a count of 2, refusing that depth makes it 3 and moves on to the next depth in the same
    // refresh; refusing a later depth leaves it at 3. Leaving full screen clears both the set and
    // the count, so the window starts afresh, while giving up keeps them.
    const Case cases[] = {
        {"first failure", true, false, {{}, 0}, kIndexed, Action::kWaitForNextRefresh, {}, {{}, 1}},
        {"second failure",
         true,
         false,
         {{}, 1},
         kIndexed,
         Action::kWaitForNextRefresh,
         {},
         {{}, 2}},
        {"the last attempt", true, false, {{}, 2}, kIndexed, Action::kAsk, kTrueColour, {{}, 3}},
        {"a later depth fails at once",
         true,
         false,
         {{}, 3},
         kTrueColour,
         Action::kAsk,
         kAnyFormat,
         {{}, 3}},
        {"out of depths in a window",
         true,
         false,
         {{}, 3},
         kAnyFormat,
         Action::kGiveUp,
         {},
         {{}, 3}},
        {"out of depths in full screen",
         true,
         true,
         {{}, 3},
         kAnyFormat,
         Action::kLeaveFullScreen,
         {},
         {{}, 0}},
        {"out of depths in full screen, refusals forgotten",
         true,
         true,
         {{kIndexed}, 3},
         kAnyFormat,
         Action::kLeaveFullScreen,
         {},
         {{}, 0}},
        {"the last attempt after a refused depth",
         true,
         false,
         {{kIndexed}, 2},
         kTrueColour,
         Action::kAsk,
         kAnyFormat,
         {{kIndexed}, 3}},
        {"256 colours: 32 bits first",
         false,
         false,
         {{}, 2},
         kTrueColour,
         Action::kAsk,
         kAnyFormat,
         {{}, 3}},
        {"256 colours: 8 bits last",
         false,
         false,
         {{}, 3},
         kAnyFormat,
         Action::kAsk,
         kIndexed,
         {{}, 3}},
        {"a refused depth wanted first counts",
         true,
         false,
         {{kIndexed}, 0},
         kTrueColour,
         Action::kWaitForNextRefresh,
         {},
         {{kIndexed}, 1}},
        {"a refused depth is skipped",
         false,
         false,
         {{kIndexed, kTrueColour}, 2},
         kAnyFormat,
         Action::kGiveUp,
         {},
         {{kIndexed, kTrueColour}, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ModeWish wish{{1024, 768}, c.full_screen, c.sixteen_colours};
        // The refused request is built by mode_request from the same wish, so size and full-screen
        // flag match and the depth alone decides.
        ModeStep step = after_refusal(wish, c.history, mode_request(wish, c.refused));
        EXPECT_EQ(step.action, c.action);
        // The step's request has a meaning only for kAsk; the other rows leave next at a
        // placeholder value.
        if (c.action == Action::kAsk) {
            EXPECT_EQ(step.request, mode_request(wish, c.next)) << name(step.request.depth);
        }
        EXPECT_EQ(step.history, c.after);
    }
}

TEST(ModeChoice, AfterOpeningTheDepthsBeforeItAreRefused) {
    struct Case {
        bool sixteen_colours;
        ModeHistory history;
        SurfaceDepth opened;
        ModeHistory after;
    };
    // Opening resets the count to 0 and adds the depths that come before the opened one in the
    // page's order to those already refused. For 256 colours, opening 8 bits marks both others;
    // opening 32 bits marks none, as it comes first.
    const Case cases[] = {
        {true, {{}, 2}, kIndexed, {{}, 0}},
        {true, {{}, 3}, kTrueColour, {{kIndexed}, 0}},
        {true, {{}, 3}, kAnyFormat, {{kIndexed, kTrueColour}, 0}},
        {true, {{kIndexed}, 3}, kAnyFormat, {{kIndexed, kTrueColour}, 0}},
        {false, {{}, 3}, kIndexed, {{kTrueColour, kAnyFormat}, 0}},
        {false, {{kIndexed}, 0}, kTrueColour, {{kIndexed}, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(after_opening({{640, 480}, false, c.sixteen_colours}, c.history, c.opened),
                  c.after)
            << name(c.opened);
    }
}

// The rules played through against a display that refuses some depths: the
// requests over many refreshes stay bounded.
TEST(ModeChoice, RefreshesAgainstARefusingDisplay) {
    struct Case {
        const char* what;
        std::set<SurfaceDepth> failing;
        std::vector<SurfaceDepth> asked;
        std::optional<SurfaceDepth> opened;
    };
    // With everything failing, the first two refreshes ask for 8 bits once each. The third asks
    // for 8 bits, 32 bits and any in turn, then gives up: five requests in all.
    const Case cases[] = {
        {"all work", {}, {kIndexed}, kIndexed},
        {"no 8 bits", {kIndexed}, {kIndexed, kIndexed, kIndexed, kTrueColour}, kTrueColour},
        {"nothing",
         {kIndexed, kTrueColour, kAnyFormat},
         {kIndexed, kIndexed, kIndexed, kTrueColour, kAnyFormat},
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ModeWish wish{{640, 480}, false, true};
        ModeHistory history;
        std::vector<SurfaceDepth> asked;
        std::optional<SurfaceDepth> opened;
        bool gave_up = false;
        // The limit of 10 refreshes ends the test even if the rules kept waiting for ever; the
        // recorded requests would then differ from the expected ones.
        for (int refresh = 0; refresh < 10 && !opened && !gave_up; ++refresh) {
            VideoModeRequest request = mode_request(wish, wanted_depth(wish, history));
            // One refresh: requests follow one another here until a depth opens or the step is
            // something other than kAsk.
            for (;;) {
                asked.push_back(request.depth);
                if (c.failing.count(request.depth) == 0) {
                    history = after_opening(wish, history, request.depth);
                    opened = request.depth;
                    break;
                }
                ModeStep step = after_refusal(wish, history, request);
                // Stored before the action is looked at, because a wait must carry its raised
                // count into the next refresh.
                history = step.history;
                if (step.action != Action::kAsk) {
                    // A wait leaves this false, so the outer loop goes on to another refresh.
                    gave_up = step.action == Action::kGiveUp;
                    break;
                }
                request = step.request;
            }
        }
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(opened, c.opened);
        if (opened) {
            EXPECT_EQ(wanted_depth(wish, history), *opened) << "asked for at once from now on";
        }
    }
}

}  // namespace
