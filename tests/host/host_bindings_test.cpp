// The host's routing of bound keys and pad inputs: a key acts as the game
// key its place is bound to and comes up as that key, and the pad presses
// the keys of the screen the script is at.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/headless.h"
#include "host/host.h"
#include "support/blank_window.h"
#include "support/queued_platform.h"

namespace {

class HostBindingsTest : public ::testing::Test {
  protected:
    HostBindingsTest() : host(clock, nullptr) {
        host.start(window, {1920, 1080}, {1, false}, KeyboardTakeOver{});
        host.on_screenshot = [this] { ++screenshots; };
    }

    // The KeyBuffer's entries as "character/scan" words.
    std::string entries() {
        std::string text;
        while (auto entry = host.console().keys.pop()) {
            text += (text.empty() ? "" : " ") + std::to_string(entry->first) + "/" +
                    std::to_string(entry->second);
        }
        return text;
    }

    static PadHeld holding(std::initializer_list<PadInput> inputs) {
        PadHeld held{};
        for (PadInput input : inputs) {
            held[static_cast<size_t>(input)] = true;
        }
        return held;
    }

    HeadlessClock clock;
    BlankWindow window;
    Host host;
    int screenshots = 0;
};

TEST_F(HostBindingsTest, AKeyActsAsTheGameKeyItsPlaceIsBoundTo) {
    Bindings bindings = Bindings::defaults();
    bindings.set(GameKey::kLeft, {BoundInput::key('a')});
    bindings.add(GameKey::kScreenshot, BoundInput::key(sdl_key::kF12));
    host.set_bindings(bindings);
    // AZERTY's Q sits where a US keyboard has A.
    host.route(HostEvent::key_down('q', 'q', false, 'a'), 0);
    EXPECT_TRUE(host.keyboard().held(key_code::kSdlKeyBase + sdl_key::kLeft) ||
                !host.keyboard().held_keys().empty());
    host.route(HostEvent::key_up('q'), 0);
    EXPECT_TRUE(host.keyboard().held_keys().empty());
    // The arrow taken off Left does nothing; a key not bound types itself.
    host.route(HostEvent::key_down(sdl_key::kLeft, 0, false, sdl_key::kLeft), 0);
    host.route(HostEvent::key_up(sdl_key::kLeft), 0);
    host.route(HostEvent::key_down('z', 'z', false, 'w'), 0);
    host.route(HostEvent::key_up('z'), 0);
    host.route(HostEvent::key_down(sdl_key::kF12, 0, false, sdl_key::kF12), 0);
    host.route(HostEvent::key_up(sdl_key::kF12), 0);
    EXPECT_EQ(entries(), "0/75 122/44");
    EXPECT_EQ(screenshots, 1);
}

TEST_F(HostBindingsTest, ThePadPressesTheKeysOfTheScreenTheScriptIsAt) {
    host.console().input_context.store(InputContext::kFight);
    host.route_pad(holding({PadInput::kX}), 0);
    EXPECT_FALSE(host.keyboard().held_keys().empty());
    host.route_pad(holding({}), 0);
    EXPECT_TRUE(host.keyboard().held_keys().empty());
    host.console().input_context.store(InputContext::kMenu);
    host.route_pad(holding({PadInput::kA}), 0);
    host.route_pad(holding({}), 0);
    host.console().input_context.store(InputContext::kTypingNumber);
    host.route_pad(holding({PadInput::kDpadUp}), 0);
    host.route_pad(holding({}), 0);
    host.route_pad(holding({PadInput::kDpadUp}), 0);
    host.route_pad(holding({}), 0);
    // Left punch, Enter, then "1" changed into "2" at the cursor.
    EXPECT_EQ(entries(), "0/75 13/28 49/2 8/14 50/3");
}

TEST_F(HostBindingsTest, FullScreenAndTheScreenshotFromThePad) {
    Bindings bindings = Bindings::defaults();
    bindings.add(GameKey::kFullScreen, BoundInput::pad(PadInput::kGuide));
    bindings.add(GameKey::kScreenshot, BoundInput::pad(PadInput::kRightStick));
    host.set_bindings(bindings);
    host.route_pad(holding({PadInput::kGuide, PadInput::kRightStick}), 0);
    host.route_pad(holding({}), 0);
    EXPECT_EQ(host.console().flags.full_screen_presses.load(), 1);
    EXPECT_EQ(screenshots, 1);
    EXPECT_EQ(entries(), "");
}

// A held game key is held while any of its holders is: keys of the
// keyboard and the pad's inputs alike, whichever comes up first.
TEST_F(HostBindingsTest, AHeldGameKeyCountsItsHoldersAcrossDevices) {
    host.console().input_context.store(InputContext::kFight);
    constexpr int32_t kLeftCode = 0x4B00;
    auto left_held = [this] { return host.keyboard().held(kLeftCode); };
    // The pad's X holds Left; the keyboard's Left taps it: Left stays down,
    // and keeps repeating.
    host.route_pad(holding({PadInput::kX}), 0);
    host.route(HostEvent::key_down(sdl_key::kLeft, 0, false), 100);
    host.route(HostEvent::key_up(sdl_key::kLeft), 150);
    EXPECT_TRUE(left_held());
    entries();
    host.repeat_keys(700);
    EXPECT_EQ(entries(), "0/75");
    host.route_pad(holding({}), 800);
    EXPECT_FALSE(left_held());
    // The other way round, and two pad inputs on one key: up with the last.
    host.route(HostEvent::key_down(sdl_key::kLeft, 0, false), 1000);
    host.route_pad(holding({PadInput::kDpadLeft, PadInput::kLeftStickLeft}), 1000);
    host.route_pad(holding({PadInput::kLeftStickLeft}), 1100);
    host.route(HostEvent::key_up(sdl_key::kLeft), 1200);
    EXPECT_TRUE(left_held());
    host.route_pad(holding({}), 1300);
    EXPECT_FALSE(left_held());
    EXPECT_EQ(entries(), "0/75");
    EXPECT_TRUE(host.keyboard().held_keys().empty());
}

// At a typed prompt the layout types, whatever is bound; on the screens
// that read game keys the bindings hold.
TEST_F(HostBindingsTest, AtATypedPromptTheLayoutTypesWhateverIsBound) {
    Bindings bindings = Bindings::defaults();
    bindings.set(GameKey::kLeft, {BoundInput::key('a')});
    host.set_bindings(bindings);
    auto type = [this](int key, uint32_t text, int place) {
        host.route(HostEvent::key_down(key, text, false, place), 0);
        host.route(HostEvent::key_up(key), 0);
    };
    host.console().input_context.store(InputContext::kTypingText);
    type('a', 'a', 'a');
    type('1', '&', '1');  // the 1 key of a French keyboard
    EXPECT_EQ(entries(), "97/30 38/8");
    host.console().input_context.store(InputContext::kCreation);
    type('a', 'a', 'a');
    type('1', '&', '1');
    EXPECT_EQ(entries(), "0/75 49/2");
}

}  // namespace

namespace {

TEST_F(HostBindingsTest, TwoEventPassesAfterAKeyRefreshAsWell) {
    QueuedPlatform platform;
    // The refreshes of n passes.
    auto refreshes = [this, &platform](int passes) {
        const uint32_t before = host.display()->frame_counter();
        for (int pass = 0; pass < passes; ++pass) {
            host.pass(platform);
        }
        return host.display()->frame_counter() - before;
    };
    EXPECT_EQ(refreshes(8), 4u);  // every other pass
    platform.events = {HostEvent::key_down(sdl_key::kDown, 0, false),
                       HostEvent::key_up(sdl_key::kDown)};
    // Refresh, events (the key), refresh, events and refresh, refresh, events
    // and refresh, then every other pass again.
    EXPECT_EQ(refreshes(8), 6u);
    EXPECT_EQ(refreshes(8), 4u);
    // A release, a resize or a click is no key for the game.
    platform.events = {HostEvent::key_up(sdl_key::kDown), HostEvent::resize(800, 600),
                       HostEvent::click(1, 1)};
    EXPECT_EQ(refreshes(8), 4u);
    // The full-screen key changes the window: the refreshes soon after show it.
    platform.events = {HostEvent::key_down(sdl_key::kReturn, 13, true),
                       HostEvent::key_up(sdl_key::kReturn)};
    EXPECT_EQ(refreshes(8), 6u);
}

}  // namespace
