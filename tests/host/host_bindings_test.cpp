// The host's routing of bound keys and pad inputs: a key acts as the game
// key its place is bound to and comes up as that key, and the pad presses
// the keys of the screen the script is at.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/headless.h"
#include "host/host.h"
#include "support/blank_window.h"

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

}  // namespace

namespace {

TEST_F(HostBindingsTest, TwoEventPassesAfterAKeyRefreshAsWell) {
    EXPECT_FALSE(host.take_refresh_soon());
    host.route(HostEvent::key_down(sdl_key::kDown, 0, false), 0);
    host.route(HostEvent::key_up(sdl_key::kDown), 0);
    EXPECT_TRUE(host.take_refresh_soon());
    EXPECT_TRUE(host.take_refresh_soon());
    EXPECT_FALSE(host.take_refresh_soon());
    // A release, a resize or a click is no key for the game.
    host.route(HostEvent::key_up(sdl_key::kDown), 0);
    host.route(HostEvent::resize(800, 600), 0);
    EXPECT_FALSE(host.take_refresh_soon());
}

}  // namespace
