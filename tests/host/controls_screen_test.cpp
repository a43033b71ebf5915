// The controls screen: choosing a line, binding a key or a button to it,
// clearing it, the defaults, closing; and the host holding the game while
// it is open.
#include "host/controls_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "console/checkpoint.h"
#include "console/keyboard.h"
#include "host/headless.h"
#include "host/host.h"
#include "support/blank_window.h"
#include "support/queued_platform.h"

namespace {

using namespace std::chrono_literals;

// Builds a full snapshot of the pad: inputs not named are false, so an empty list means that
// everything is released.
PadHeld holding(std::initializer_list<PadInput> inputs) {
    PadHeld held{};
    for (PadInput input : inputs) {
        held[static_cast<size_t>(input)] = true;
    }
    return held;
}

// Keeps the order of the list, so a comparison with this text also checks the order of the inputs.
// No inputs give an empty string.
std::string names(const std::vector<BoundInput>& inputs) {
    std::string text;
    for (const BoundInput& input : inputs) {
        text += (text.empty() ? "" : ", ") + input_name(input);
    }
    return text;
}

// One thing the player does on the screen: a key (with its place, and Alt
// held or not), or the pad's inputs held.
struct Action {
    int key = 0;
    int place = 0;
    bool alt = false;
    std::vector<PadInput> pad;
    // Needed because an empty pad list is a real action, the release of all inputs, and would
    // otherwise look like a key.
    bool is_pad = false;
};
Action key(int number, int place = 0, bool alt = false) {
    return {number, place, alt, {}, false};
}
Action pad(std::initializer_list<PadInput> inputs) {
    return {0, 0, false, inputs, true};
}

struct Case {
    const char* what;
    std::vector<Action> actions;
    GameKey game_key;
    std::string inputs;  // the game key's inputs afterwards
    bool open;
    std::string notice = "";  // what the box tells at the end
};

TEST(ControlsScreen, TheKeyboardAndThePadChooseBindClearAndClose) {
    using P = PadInput;
    const std::string default_left =
        "Left, Pad.DpadLeft, Pad.LeftStickLeft, Pad.X, Pad.LeftShoulder";
    const std::vector<Case> cases = {
        {"Enter, then A (AZERTY's Q) is added to Left",
         {key(sdl_key::kReturn), key('q', 'a')},
         GameKey::kLeft,
         default_left + ", A",
         true},
        {"Escape gives up waiting, then closes",
         {key(sdl_key::kReturn), key(sdl_key::kEscape), key(sdl_key::kEscape)},
         GameKey::kLeft,
         default_left,
         false},
        {"Down twice, Delete clears Up",
         {key(sdl_key::kDown), key(sdl_key::kDown), key(sdl_key::kDelete)},
         GameKey::kUp,
         "",
         true},
        {"a button bound elsewhere moves",
         {key(sdl_key::kDown), key(sdl_key::kReturn), pad({P::kX}), pad({})},
         GameKey::kRight,
         "Right, Pad.DpadRight, Pad.LeftStickRight, Pad.B, Pad.RightShoulder, Pad.X",
         true,
         " Pad.X moves here from Left (left punch)."},
        {"the pad alone: down, A, then the right trigger",
         {pad({P::kDpadDown}), pad({}), pad({P::kA}), pad({}), pad({P::kLeftTrigger})},
         GameKey::kRight,
         "Right, Pad.DpadRight, Pad.LeftStickRight, Pad.B, Pad.RightShoulder, Pad.LeftTrigger",
         true,
         " Pad.LeftTrigger moves here from Down (block)."},
        {"the pad clears with X and closes with B",
         {pad({P::kX}), pad({}), pad({P::kB})},
         GameKey::kLeft,
         "",
         false},
        {"Up from the first line is Close",
         {key(sdl_key::kBackspace), key(sdl_key::kUp), key(sdl_key::kReturn)},
         GameKey::kLeft,
         "",
         false},
        {"the defaults come back",
         {key(sdl_key::kDelete), key(sdl_key::kUp), key(sdl_key::kUp), key(sdl_key::kReturn)},
         GameKey::kLeft,
         default_left,
         true},
        {"F1 is never bound, and says so",
         {key(sdl_key::kReturn), key(sdl_key::kF1)},
         GameKey::kLeft,
         default_left,
         true,
         " F1 opens and closes the controls screen: press another."},
        {"then Esc gives up and F1 closes",
         {key(sdl_key::kReturn), key(sdl_key::kF1), key(sdl_key::kEscape), key(sdl_key::kF1)},
         GameKey::kLeft,
         default_left,
         false},
        {"Alt is refused with a word, still waiting",
         {key(sdl_key::kReturn), key(sdl_key::kLeftAlt, 0, true)},
         GameKey::kLeft,
         default_left,
         true,
         " Shift, Ctrl, Alt, Windows and lock keys stay what they are: press another."},
        {"Alt+Enter while waiting binds Alt+Enter, taken from full screen",
         {key(sdl_key::kReturn), key(sdl_key::kLeftAlt, 0, true),
          key(sdl_key::kReturn, sdl_key::kReturn, true)},
         GameKey::kLeft,
         default_left + ", Alt+Enter",
         true,
         " Alt+Enter moves here from Full screen."},
        {"a key with no name is refused",
         {key(sdl_key::kReturn), key(sdl_key::kLeftMeta + 9)},
         GameKey::kLeft,
         default_left,
         true,
         " That key has no name to be kept under in the settings: press another."},
        {"the key left of Z of a European keyboard has a name",
         {key(sdl_key::kReturn), key('<', kPlaceLeftOfZ)},
         GameKey::kLeft,
         default_left + ", IntlBackslash",
         true},
        {"W taken from Up says so",
         {key(sdl_key::kDown), key(sdl_key::kDown), key(sdl_key::kReturn), key('w'),
          key(sdl_key::kUp), key(sdl_key::kReturn), key('w')},
         GameKey::kRight,
         "Right, Pad.DpadRight, Pad.LeftStickRight, Pad.B, Pad.RightShoulder, W",
         true,
         " W moves here from Up (long punch)."},
        {"Enter keeps a key of the keyboard",
         {key(sdl_key::kDown), key(sdl_key::kDown), key(sdl_key::kDown), key(sdl_key::kDown),
          key(sdl_key::kDelete)},
         GameKey::kEnter,
         "Enter, KeypadEnter, Pad.Start",
         true,
         " Enter keeps a key of the keyboard: the menus need one."},
        {"so do moves: Enter and the keypad's to Left, one at a time",
         {key(sdl_key::kReturn), key(sdl_key::kReturn), key(sdl_key::kReturn),
          key(sdl_key::kKeypadEnter)},
         GameKey::kEnter,
         "KeypadEnter, Pad.Start",
         true,
         " Enter keeps a key of the keyboard: the menus need one."},
    };
    for (const Case& c : cases) {
        ControlsScreen screen;
        screen.open(Bindings::defaults());
        screen.pad(holding({}));
        for (const Action& action : c.actions) {
            if (action.is_pad) {
                PadHeld held{};
                for (PadInput input : action.pad) {
                    held[static_cast<size_t>(input)] = true;
                }
                screen.pad(held);
            } else {
                screen.key_down(action.key, action.place, action.alt);
            }
        }
        EXPECT_EQ(names(screen.bindings().inputs(c.game_key)), c.inputs) << c.what;
        EXPECT_EQ(screen.is_open(), c.open) << c.what;
        EXPECT_EQ(screen.notice(), c.notice) << c.what;
        if (!c.notice.empty()) {
            const std::vector<ControlsScreen::ShownLine> shown = screen.lines();
            EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [&c](const auto& line) {
                return line.text == c.notice;
            })) << c.what;
        }
    }
}

// The button that is down in the first snapshot after opening must come up before it counts; only
// the second B, after the release, closes the screen.
TEST(ControlsScreen, AButtonHeldAsItOpensIsNoPress) {
    ControlsScreen screen;
    screen.open(Bindings::defaults());
    screen.pad(holding({PadInput::kB}));
    EXPECT_TRUE(screen.is_open());
    screen.pad(holding({}));
    screen.pad(holding({PadInput::kB}));
    EXPECT_FALSE(screen.is_open());
}

TEST(ControlsScreen, ItListsEveryGameKeyWithItsInputs) {
    ControlsScreen screen;
    Bindings bindings = Bindings::defaults();
    // Leaves one game key without inputs so that the "(none)" text shows.
    bindings.set(GameKey::kBackspace, {});
    screen.open(bindings);
    std::vector<std::string> lines;
    for (const ControlsScreen::ShownLine& line : screen.lines()) {
        lines.push_back(line.text);
        EXPECT_LE(line.text.size(), 78u) << line.text;
    }
    // The whole box fits the 480 rows of the page.
    EXPECT_LE(lines.size() * 16 + 16, 480u);
    // The title, a line for each game key and at least two more; wrapped inputs add further lines,
    // hence no exact count. It must stop the test here, as the next checks index into the list.
    ASSERT_GE(lines.size(), kGameKeyCount + 3);
    EXPECT_EQ(lines[0], "Controls");
    // Inputs start at column 21. Left's five would end at column 83, past the limit of 78, so the
    // last moves to a second line with the same indent.
    EXPECT_EQ(lines[1], " Left (left punch)   Left, Pad.DpadLeft, Pad.LeftStickLeft, Pad.X,");
    EXPECT_EQ(lines[2], "                     Pad.LeftShoulder");
    // Searched for instead of indexed, as its position depends on how many lines above it wrap.
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        " " + std::string("Backspace") + std::string(11, ' ') + "(none)"),
              lines.end());
}

TEST(ControlsScreen, TheGameHoldsWhileItIsOpenAndTheNewBindingIsKept) {
    HeadlessClock clock;
    // The program thread's waits are real, short sleeps.
    clock.on_delay = [] { std::this_thread::sleep_for(1ms); };
    BlankWindow window;
    Host host(clock, nullptr);
    host.start(window, {1920, 1080}, {1, false}, KeyboardTakeOver{});
    std::vector<Bindings> kept;
    host.on_bindings_changed = [&kept](const Bindings& bindings) { kept.push_back(bindings); };

    // Counted on the program thread and read on this one, so it has to be atomic.
    std::atomic<int> passes{0};
    std::thread program([&] {
        // The loop has no exit of its own; it ends through the checkpoint once the host orders the
        // stop.
        host.run_program([&passes](Console& console) {
            for (;;) {
                checkpoint(console, 103);
                passes.fetch_add(1);
                std::this_thread::sleep_for(100us);
            }
        });
    });
    // Gives up after 2000 waits of 1 ms, so a program that stays held fails the check instead of
    // hanging the test.
    auto wait_for_more = [&passes](int than) {
        for (int tries = 0; tries < 2000 && passes.load() <= than; ++tries) {
            std::this_thread::sleep_for(1ms);
        }
        return passes.load() > than;
    };
    ASSERT_TRUE(wait_for_more(10));

    host.route(HostEvent::key_down(sdl_key::kF1, 0, false), 0);
    EXPECT_TRUE(host.controls().is_open());
    // Lets a pass that was already beyond its checkpoint finish, so that the count read next is
    // the final one while the screen is open.
    std::this_thread::sleep_for(20ms);
    const int held = passes.load();
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(passes.load(), held);
    // Bind W to Left, then close: the game goes on and W is Left.
    host.route(HostEvent::key_down(sdl_key::kReturn, 13, false), 0);
    // The last argument is the place. Enter has just picked the first line, Left, so this key is
    // bound to it.
    host.route(HostEvent::key_down('w', 'w', false, 'w'), 0);
    host.route(HostEvent::key_down(sdl_key::kEscape, 27, false), 0);
    EXPECT_FALSE(host.controls().is_open());
    EXPECT_TRUE(wait_for_more(held));
    // Binding and closing together report the change once.
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].bound_to(BoundInput::key('w')), GameKey::kLeft);
    EXPECT_EQ(host.bindings(), kept[0]);

    // Must come before the join, which would otherwise wait for a loop that never ends.
    host.order_stop();
    program.join();
}

// Two passes of the host with nothing from the platform: one of them
// refreshes the window.
void pass_twice(Host& host) {
    QueuedPlatform platform;
    host.pass(platform);
    host.pass(platform);
}

// The look's line, above Restore: Enter (pad: A) switches the look, which
// the window shows at once, under the screen, and keeps after it closes.
TEST(ControlsScreen, TheLookLineSwitchesTheWindowsLook) {
    HeadlessClock clock;
    BlankWindow window;
    Host host(clock, nullptr);
    host.start(window, {1920, 1080}, {2, false}, KeyboardTakeOver{});
    host.open_controls();
    const std::vector<ControlsScreen::ShownLine> lines = host.controls().lines();
    const auto look_line = std::find_if(lines.begin(), lines.end(), [](const auto& line) {
        return line.entry == ControlsScreen::kLookLine;
    });
    ASSERT_NE(look_line, lines.end());
    EXPECT_EQ(look_line->text, " Look                sharp");
    for (int key : {sdl_key::kUp, sdl_key::kUp, sdl_key::kUp, sdl_key::kReturn}) {
        host.route(HostEvent::key_down(key, key, false), 0);
    }
    EXPECT_TRUE(host.controls().is_open());
    EXPECT_EQ(host.controls().look(), Look::kCrt);
    pass_twice(host);
    EXPECT_EQ(host.display()->look(), Look::kCrt);
    host.route_pad(holding({}), 10);
    host.route_pad(holding({PadInput::kA}), 20);
    host.route_pad(holding({}), 30);
    host.route_pad(holding({PadInput::kA}), 40);
    host.route(HostEvent::key_down(sdl_key::kEscape, 27, false), 45);
    pass_twice(host);
    EXPECT_FALSE(host.controls().is_open());
    EXPECT_EQ(host.display()->settings().look, Look::kCrt);
    // Switched and closed within one pass, before any refresh.
    host.open_controls();
    for (int key : {sdl_key::kUp, sdl_key::kUp, sdl_key::kUp, sdl_key::kReturn, sdl_key::kEscape}) {
        host.route(HostEvent::key_down(key, key, false), 50);
    }
    EXPECT_FALSE(host.controls().is_open());
    EXPECT_EQ(host.display()->look(), Look::kSharp);
    EXPECT_EQ(host.display()->settings().look, Look::kSharp);
}

// The times are in milliseconds. Back held from 0 to 200 is a short press and sets the pause bit.
// Held again from 1000, it is 999 ms old at 1999 and does nothing yet; at 2000 it reaches the full
// second and opens the screen.
TEST(ControlsScreen, BackHeldASecondOpensItAndAShortPressIsPause) {
    HeadlessClock clock;
    BlankWindow window;
    Host host(clock, nullptr);
    host.start(window, {1920, 1080}, {1, false}, KeyboardTakeOver{});
    host.route_pad(holding({PadInput::kBack}), 0);
    host.route_pad(holding({}), 200);
    EXPECT_FALSE(host.controls().is_open());
    EXPECT_EQ(host.console().flags.suspend_flags.load() & 1, 1);
    host.route(HostEvent::key_down(' ', ' ', false), 250);  // the next key ends the pause
    host.route(HostEvent::key_up(' '), 260);
    host.route_pad(holding({PadInput::kBack}), 1000);
    // The same snapshot again is no new press; it only lets the host see how much time has passed.
    host.route_pad(holding({PadInput::kBack}), 1999);
    EXPECT_FALSE(host.controls().is_open());
    host.route_pad(holding({PadInput::kBack}), 2000);
    EXPECT_TRUE(host.controls().is_open());
    // Its release is no Pause; B closes, and presses no right punch after.
    host.route_pad(holding({}), 2100);
    host.route_pad(holding({PadInput::kB}), 2200);
    EXPECT_FALSE(host.controls().is_open());
    // B is still down from closing the screen, and must not turn into a game key now that the pad
    // acts on the game again.
    host.route_pad(holding({PadInput::kB}), 2300);
    EXPECT_EQ(host.console().flags.suspend_flags.load(), 0);
    EXPECT_TRUE(host.keyboard().held_keys().empty());
}

}  // namespace
