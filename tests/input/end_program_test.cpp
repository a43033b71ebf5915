#include <gtest/gtest.h>

#include "console/checkpoint.h"
#include "console/key_input.h"
#include "console/keyboard.h"
#include "input/end_program.h"
#include "support/fakes.h"

namespace {

class EndProgramTest : public ::testing::Test {
  protected:
    EndProgramTest() {
        console.screen.set_screen_mode(12, 0, 0, 0, 1);
        console.flags.auto_display.store(0);
    }
    // True once "Press any key to continue" is up: end_program then lets the
    // window show it.
    bool message_shown() const { return console.flags.auto_display.load() != 0; }
    // The host's side of the end: an exit request orders the stop.
    void host_answers_exit_request() {
        if (console.flags.exit_requested.load() != 0) {
            console.flags.stop_ordered.store(1);
        }
    }
    // True when some pixel of the text cell (row, column) is not background.
    bool cell_has_ink(int row, int column) {
        ScreenPage& page = *console.screen.display();
        for (int y = (row - 1) * 16; y < row * 16; ++y) {
            for (int x = (column - 1) * 8; x < column * 8; ++x) {
                if (page.pixel(x, y) != page.background) {
                    return true;
                }
            }
        }
        return false;
    }

    HeadlessClock clock;
    HeadlessDialogs dialogs;
    Console console{clock, dialogs};
    Keyboard keyboard{console};
};

TEST_F(EndProgramTest, OnlyAKeyWithAnEntryAfterTheMessageEndsTheProgram) {
    // Keys typed earlier are thrown away.
    for (int key : {'a', 'b', 'c'}) {
        keyboard.key_down(key, static_cast<uint32_t>(key));
    }
    int turns_after_message = 0;
    bool letter_pressed = false;
    clock.on_delay = [&] {
        host_answers_exit_request();
        if (!message_shown()) {
            return;
        }
        ++turns_after_message;
        if (turns_after_message == 5) {
            keyboard.key_down(sdl_key::kLeftShift, 0);  // no entry: the wait goes on
        } else if (turns_after_message == 10) {
            EXPECT_EQ(console.flags.exit_requested.load(), 0);
            keyboard.key_down('x', 'x');
            letter_pressed = true;
        }
    };
    EXPECT_THROW(end_program(console), ProgramStopped);
    EXPECT_TRUE(letter_pressed);
    EXPECT_EQ(console.flags.exit_requested.load(), 1);
    EXPECT_EQ(console.flags.threads_stopped.load() & 1, 1u);
    EXPECT_TRUE(console.keys.empty());
}

// A key pressed the moment the message is on the page ends the program,
// however many keys were typed before and however soon it comes: only the
// keys waiting before the message are thrown away.
TEST(EndProgram, AKeyPressedAsSoonAsTheMessageIsUpIsNeverLost) {
    for (int typed_before = 0; typed_before <= 14; ++typed_before) {
        for (int turn = 1; turn <= 3; ++turn) {
            SCOPED_TRACE("keys typed before " + std::to_string(typed_before) +
                         ", the key at turn " + std::to_string(turn));
            HeadlessClock clock;
            HeadlessDialogs dialogs;
            Console console{clock, dialogs};
            Keyboard keyboard{console};
            console.screen.set_screen_mode(12, 0, 0, 0, 1);
            for (int key = 0; key < typed_before; ++key) {
                keyboard.key_down('a' + key, static_cast<uint32_t>('a' + key));
                keyboard.key_up('a' + key);
            }
            // The host's side: it sees the message's first letter on the
            // page and presses a key after `turn` of the program's yields.
            int turns_seen = 0;
            int waited = 0;
            clock.on_delay = [&] {
                if (console.flags.exit_requested.load() != 0 || ++waited > 1000) {
                    console.flags.stop_ordered.store(1);
                }
                auto guard = console.screen.lock();
                const ScreenPage& page = *console.screen.display();
                const bool message_up = page.pixel(1, 29 * 16 + 8) != page.background ||
                                        page.pixel(2, 29 * 16 + 8) != page.background;
                if (message_up && ++turns_seen == turn) {
                    keyboard.key_down('x', 'x');
                    keyboard.key_up('x');
                }
            };
            EXPECT_THROW(end_program(console), ProgramStopped);
            EXPECT_GE(turns_seen, turn);
            EXPECT_EQ(console.flags.exit_requested.load(), 1) << "the key was lost";
        }
    }
}

TEST_F(EndProgramTest, MessageStandsAtColumnOneOfTheLastRow) {
    clock.on_delay = [&] {
        host_answers_exit_request();
        if (message_shown() && console.keys.empty() && !console.flags.exit_requested.load()) {
            keyboard.key_down(13, 13);
        }
    };
    EXPECT_THROW(end_program(console), ProgramStopped);
    auto guard = console.screen.lock();
    ScreenPage& page = console.screen.active();
    EXPECT_EQ(console.screen.active_handle(), console.screen.display_handle());
    EXPECT_EQ(page.view_top_row, 30);
    EXPECT_EQ(page.view_bottom_row, 30);
    EXPECT_EQ(page.cursor_row, 30);
    EXPECT_EQ(page.cursor_column, 26);  // after the 25 characters, no line end
    EXPECT_TRUE(cell_has_ink(30, 1));   // "P"
    EXPECT_TRUE(cell_has_ink(30, 25));  // "e"
    EXPECT_FALSE(cell_has_ink(30, 6));  // the blank after "Press"
    EXPECT_FALSE(cell_has_ink(30, 26));
    EXPECT_FALSE(cell_has_ink(29, 1));
}

TEST_F(EndProgramTest, StopOrderDuringTheWaitEndsWithoutAnExitRequest) {
    clock.on_delay = [&] {
        if (message_shown()) {
            console.flags.stop_ordered.store(1);  // the window was closed
        }
    };
    EXPECT_THROW(end_program(console), ProgramStopped);
    EXPECT_EQ(console.flags.exit_requested.load(), 0);
    EXPECT_EQ(console.flags.threads_stopped.load() & 1, 1u);
}

TEST_F(EndProgramTest, WaitsSleepAMillisecondATurn) {
    bool pressed = false;
    clock.on_delay = [&] {
        host_answers_exit_request();
        if (clock.now == 200 && !pressed) {
            keyboard.key_down('q', 'q');
            pressed = true;
        }
    };
    EXPECT_THROW(end_program(console), ProgramStopped);
    // 200 turns of 1 ms (read_key only yields), then one 16 ms step of the
    // stop wait.
    EXPECT_EQ(clock.now, 200u + 16u);
}

}  // namespace
