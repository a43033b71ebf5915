// The portable host's routing of a platform's events: keys to the keyboard
// or the open dialog, Print Screen to the platform, releases always to the
// keyboard, and key repeat.
#include "host/host.h"

#include <gtest/gtest.h>

#include <future>
#include <vector>

#include "host/headless.h"
#include "support/blank_window.h"
#include "support/queued_platform.h"

namespace {

class HostTest : public ::testing::Test {
  protected:
    HostTest() : host(clock, nullptr) {
        host.start(window, {1920, 1080}, {1, false}, KeyboardTakeOver{});
        host.on_screenshot = [this] { ++screenshots; };
    }

    // A question of the program thread, open on the host's side once this
    // returns; the future holds its answer.
    std::future<bool> open_dialog() {
        std::future<bool> answer = std::async(std::launch::async, [this] {
            return host.console().dialogs.ask_yes_no("Error", "Retry?");
        });
        while (!host.dialogs().is_open()) {
            host.pass(platform);
            std::this_thread::yield();
        }
        return answer;
    }

    bool key_buffer_empty() { return host.console().keys.empty(); }

    HeadlessClock clock;
    BlankWindow window;
    QueuedPlatform platform;
    Host host;
    int screenshots = 0;
};

TEST_F(HostTest, KeysReachTheKeyBufferAndPrintScreenReachesThePlatform) {
    EXPECT_TRUE(host.route(HostEvent::key_down(sdl_key::kPrint, 0, false), 0));
    EXPECT_TRUE(host.route(HostEvent::key_up(sdl_key::kPrint), 0));
    EXPECT_EQ(screenshots, 1);
    EXPECT_TRUE(key_buffer_empty());

    host.route(HostEvent::key_down('a', 'a', false), 0);
    host.route(HostEvent::key_up('a'), 0);
    EXPECT_FALSE(key_buffer_empty());
    EXPECT_FALSE(host.route(HostEvent::quit(), 0));
}

TEST_F(HostTest, WhileADialogIsOpenItsKeysAnswerItAndReachNoKeyBuffer) {
    // Held before the dialog opened: its release still reaches the keyboard.
    host.route(HostEvent::key_down(sdl_key::kLeft, 0, false), 0);
    ASSERT_FALSE(host.keyboard().held_keys().empty());
    host.console().keys.reset();
    std::future<bool> answer = open_dialog();
    host.route(HostEvent::key_up(sdl_key::kLeft), 0);
    EXPECT_TRUE(host.keyboard().held_keys().empty());

    // Alt+Enter, with Alt as the key event gives it, is the full-screen key
    // and no answer, though no Alt key event came before it (its Alt was
    // down before the window had the keyboard).
    const int32_t presses = host.console().flags.full_screen_presses.load();
    host.route(HostEvent::key_down(sdl_key::kReturn, 13, true), 0);
    EXPECT_TRUE(host.dialogs().is_open());
    EXPECT_EQ(host.console().flags.full_screen_presses.load(), presses + 1);
    host.route(HostEvent::key_down('n', 'n', false), 0);
    EXPECT_FALSE(answer.get());
    EXPECT_FALSE(host.dialogs().is_open());
    EXPECT_TRUE(key_buffer_empty());
}

TEST_F(HostTest, AHeldKeyRepeatsButAltEnterActsOncePerPress) {
    host.route(HostEvent::key_down('x', 'x', false), 1000);
    host.repeat_keys(1499);
    EXPECT_TRUE(host.console().keys.pop().has_value());
    EXPECT_TRUE(key_buffer_empty());
    host.repeat_keys(1530);
    EXPECT_TRUE(host.console().keys.pop().has_value());
    host.route(HostEvent::key_up('x'), 1540);

    const int32_t presses = host.console().flags.full_screen_presses.load();
    host.route(HostEvent::key_down(sdl_key::kLeftAlt, 0, true), 2000);
    host.route(HostEvent::key_down(sdl_key::kReturn, 13, true), 2000);
    host.repeat_keys(4000);
    EXPECT_EQ(host.console().flags.full_screen_presses.load(), presses + 1);
}

}  // namespace
