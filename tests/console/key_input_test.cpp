/*
 * Checks how a script reads keys and sleeps. The keyboard fills the console's buffer and read_key
 * takes one entry at a time as text, while sleep_seconds waits in clock steps for a key, a
 * deadline or the stop order. Tests make these events happen from the clock's on_delay hook at a
 * chosen step, so the number of delays shows when a wait ended. Both calls leave things as they
 * are while an error is pending.
 */
#include "console/key_input.h"

#include <gtest/gtest.h>

#include <limits>

#include "console/checkpoint.h"
#include "console/keyboard.h"
#include "support/fakes.h"

namespace {

class KeyInputTest : public ::testing::Test {
  protected:
    HeadlessClock clock;
    HeadlessDialogs dialogs;
    Console console{clock, dialogs};
    Keyboard keyboard{console};
};

TEST_F(KeyInputTest, ReadKeyTexts) {
    keyboard.key_down(sdl_key::kLeft, 0);
    keyboard.key_down('a', 'a');
    keyboard.key_down(13, 13);
    keyboard.key_down(sdl_key::kUp, 0);
    keyboard.press_key(0);
    // A key without a character reads as a zero byte and its scan code: Left is 0x4B, the letter
    // K, and Up is 0x48, H. The length is given because a literal would otherwise end at the zero.
    EXPECT_EQ(read_key(console), std::string("\0K", 2));
    EXPECT_EQ(read_key(console), "a");
    EXPECT_EQ(read_key(console), "\r");
    EXPECT_EQ(read_key(console), std::string("\0H", 2));
    // An entry of two zero bytes is the one-character text of code 0.
    EXPECT_EQ(read_key(console), std::string(1, '\0'));
    EXPECT_EQ(read_key(console), "");
    EXPECT_EQ(console.keys.head(), console.keys.tail());
}

// The single delay is one of 0 ms: it gives way to other threads but leaves the clock where it
// was.
TEST_F(KeyInputTest, ReadKeyYieldsOnceAndNeverWaits) {
    EXPECT_EQ(read_key(console), "");
    EXPECT_EQ(clock.delays, 1);
    EXPECT_EQ(clock.now, 0u);
}

TEST_F(KeyInputTest, ReadKeyRightAfterASleepDoesNotYield) {
    // A sleep has already given way, so the next read skips its own yield and clears the mark,
    // which counts for one read only.
    console.just_slept = true;
    keyboard.key_down('a', 'a');
    EXPECT_EQ(read_key(console), "a");
    EXPECT_EQ(clock.delays, 0);
    EXPECT_FALSE(console.just_slept);
    // The next one has not slept since: it yields again.
    EXPECT_EQ(read_key(console), "");
    EXPECT_EQ(clock.delays, 1);
}

// The key stays in the buffer and can be read once the error is cleared.
TEST_F(KeyInputTest, ReadKeyDoesNothingWhileAnErrorIsPending) {
    keyboard.key_down('a', 'a');
    console.errors.raise(kIllegalFunctionCall);
    EXPECT_EQ(read_key(console), "");
    EXPECT_FALSE(console.keys.empty());
    console.errors.clear();
    EXPECT_EQ(read_key(console), "a");
}

TEST_F(KeyInputTest, SleepWithoutSecondsWaitsForAnyKeyDown) {
    struct Case {
        const char* name;
        int32_t seconds;
        bool given;
        int key;
        uint32_t unicode;
        const char* left_in_buffer;
    };
    // The 5 in the first row must be ignored, since no argument was given. Zero and negative
    // seconds mean the same as none: wait for a key, even one that makes no entry.
    const Case cases[] = {
        {"no argument, letter", 5, false, 'a', 'a', "a"},
        {"zero, shift alone", 0, true, sdl_key::kLeftShift, 0, ""},
        {"negative, caps lock", -4, true, sdl_key::kCapsLock, 0, ""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        HeadlessClock case_clock;
        HeadlessDialogs case_dialogs;
        Console case_console{case_clock, case_dialogs};
        Keyboard case_keyboard{case_console};
        case_console.key_pressed.store(1);  // a key before the wait does not end it
        case_clock.on_delay = [&] {
            if (case_clock.delays == 100) {
                case_keyboard.key_down(test.key, test.unicode);
            }
        };
        sleep_seconds(case_console, test.seconds, test.given);
        EXPECT_EQ(case_clock.delays, 100);
        EXPECT_EQ(case_clock.now, 3200u);  // 32 ms steps
        // The key that ends a sleep is not used up by it: the letter can still be read.
        EXPECT_EQ(read_key(case_console), test.left_in_buffer);
    }
}

TEST_F(KeyInputTest, TimedSleepEndsAtItsDeadline) {
    clock.now = 5000;
    sleep_seconds(console, 3, true);
    // The deadline is 5000 + 3000. At 7912 there are 88 ms left, so one more long step is taken;
    // at 7944 there are 56, and short steps land on 8000 exactly.
    EXPECT_EQ(clock.now, 8000u);
    // 32 ms steps up to the last 64 ms (5000 + 92 x 32 = 7944), then 1 ms steps.
    EXPECT_EQ(clock.delays, 92 + 56);
    EXPECT_FALSE(console.errors.pending());
}

TEST_F(KeyInputTest, TimedSleepEndsAtOnceOnAKeyOrTheStopOrder) {
    for (bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stop order" : "shift");
        HeadlessClock case_clock;
        HeadlessDialogs case_dialogs;
        Console case_console{case_clock, case_dialogs};
        Keyboard case_keyboard{case_console};
        case_clock.on_delay = [&] {
            if (case_clock.delays == 3) {
                if (stop) {
                    case_console.flags.stop_ordered.store(1);
                } else {
                    case_keyboard.key_down(sdl_key::kLeftShift, 0);
                }
            }
        };
        sleep_seconds(case_console, 3, true);
        // The wait ends in the step where the event came, after 96 ms of the 3000.
        EXPECT_EQ(case_clock.delays, 3);
        EXPECT_TRUE(case_console.keys.empty());
    }
}

TEST_F(KeyInputTest, SleepWithoutSecondsEndsOnTheStopOrder) {
    clock.on_delay = [&] {
        if (clock.delays == 2) {
            console.flags.stop_ordered.store(1);
        }
    };
    sleep_seconds(console, 0, false);
    EXPECT_EQ(clock.delays, 2);
}

TEST_F(KeyInputTest, AWaitEndedByTheStopOrderStopsAtTheNextCheckpoint) {
    for (bool timed : {false, true}) {
        SCOPED_TRACE(timed ? "timed" : "for a key");
        HeadlessClock case_clock;
        HeadlessDialogs case_dialogs;
        Console case_console{case_clock, case_dialogs};
        // The order alone, as the host gives it before it asks for the check.
        case_clock.on_delay = [&] { case_console.flags.stop_ordered.store(1); };
        // The sleep returns normally on a stop order; the throw is left to the checkpoint. This
        // test does not set check_pending itself, yet the next checkpoint must stop, with its line
        // already recorded.
        sleep_seconds(case_console, timed ? 3 : 0, timed);
        EXPECT_THROW(checkpoint(case_console, 156), ProgramStopped);
        EXPECT_EQ(case_console.position.line, 156u);
    }
}

TEST_F(KeyInputTest, DeadlineTooCloseToTheClockWrapIsAnOverflow) {
    struct Case {
        uint32_t start;
        int32_t seconds;
        bool overflow;
    };
    // The deadline in milliseconds must stay below 4294966296, which is 1000 short of the 32-bit
    // wrap. The first row lands on that limit and fails, the second ends 1 below it. 4294966 s
    // gives 4294966000 and passes; 4294967 s gives 4294967000, which would still fit in 32 bits
    // but is refused. The largest count must not slip through by wrapping.
    const Case cases[] = {
        {4294966296u - 1000u, 1, true},
        {4294966296u - 1001u, 1, false},
        {0, std::numeric_limits<int32_t>::max(), true},
        {0, 4294966, false},
        {0, 4294967, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << test.start << " + " << test.seconds << " s");
        HeadlessClock case_clock;
        HeadlessDialogs case_dialogs;
        Console case_console{case_clock, case_dialogs};
        case_clock.now = test.start;
        // A wait that is allowed ends with the stop order after one step.
        case_clock.on_delay = [&] { case_console.flags.stop_ordered.store(1); };
        sleep_seconds(case_console, test.seconds, true);
        EXPECT_EQ(case_console.errors.pending(), test.overflow);
        if (test.overflow) {
            EXPECT_EQ(case_console.errors.code(), kOverflow);
            // The overflow is found before the first step, so a refused sleep takes no time.
            EXPECT_EQ(case_clock.delays, 0);
        } else {
            EXPECT_EQ(case_clock.delays, 1);
        }
    }
}

TEST_F(KeyInputTest, SleepDoesNothingWhileAnErrorIsPending) {
    console.errors.raise(kIllegalFunctionCall);
    console.key_pressed.store(1);
    sleep_seconds(console, 0, false);
    EXPECT_EQ(clock.delays, 0);
    // The early return comes before the key flag is reset, so the flag keeps its 1.
    EXPECT_EQ(console.key_pressed.load(), 1u);
}

}  // namespace
