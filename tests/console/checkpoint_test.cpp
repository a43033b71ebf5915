#include "console/checkpoint.h"

#include <gtest/gtest.h>

#include <thread>

#include "console/keyboard.h"
#include "console/steady_clock.h"
#include "support/fakes.h"

namespace {

// A console on fakes whose critical errors are collected rather than acted on, so that a test can
// raise such a code and go on to look at it.
class CheckpointTest : public ::testing::Test {
  protected:
    CheckpointTest() {
        console.errors.on_critical = [this](const CriticalError& error) {
            critical.push_back(error);
        };
    }
    // The host's side of the stop: once the program thread has marked
    // itself stopped, order the stop.
    void host_orders_stop_when_thread_waits() {
        // The hook runs inside the wait itself, on the same thread. It looks at bit 0 of
        // threads_stopped first, so the order comes only if the thread marked itself before it
        // began to wait; marking it later would leave the wait without an end.
        clock.on_delay = [this] {
            if ((console.flags.threads_stopped.load() & 1) != 0) {
                console.flags.stop_ordered.store(1);
            }
        };
    }

    // The clock and the dialogs stand before the console because members are built in the order of
    // declaration and its constructor takes both; the keyboard follows for the same reason.
    HeadlessClock clock;
    HeadlessDialogs dialogs;
    Console console{clock, dialogs};
    Keyboard keyboard{console};
    std::vector<CriticalError> critical;
};

// A code with no text of its own falls back to "Unprintable error", and so do 0 and negative
// codes. 256 does too, although raising it shows a text of its own: critical texts are not part of
// this table.
TEST(ErrorMessage, MessagesOfTheTable) {
    const std::pair<int32_t, const char*> cases[] = {
        {1, "NEXT without FOR"},
        {5, "Illegal function call"},
        {6, "Overflow"},
        {14, "Out of string space"},
        {15, "Unprintable error"},
        {16, "String formula too complex"},
        {37, "Argument-count mismatch"},
        {69, "Communication-buffer overflow"},
        {75, "Path/File access error"},
        {76, "Path not found"},
        {77, "Unprintable error"},
        {258, "Invalid handle"},
        {0, "Unprintable error"},
        {-1, "Unprintable error"},
        {256, "Unprintable error"},
    };
    for (const auto& [code, message] : cases) {
        EXPECT_EQ(error_message(code), message) << code;
    }
}

// Zero and negative codes are recorded as 5. Once a code is recorded, a later raise returns that
// code and not its own: after 6, raising 11 gives 6.
TEST_F(CheckpointTest, RaiseErrorKeepsTheFirstCodeAndTurnsZeroIntoFive) {
    const std::pair<int32_t, int32_t> cases[] = {{0, 5}, {-7, 5}, {6, 6}, {15, 15}, {258, 258}};
    for (const auto& [raised, recorded] : cases) {
        console.errors.clear();
        // Reset by hand, so that the 1 expected below can only come from this round's raise.
        console.flags.check_pending.store(0);
        EXPECT_EQ(console.errors.raise(raised), recorded);
        EXPECT_EQ(console.errors.code(), recorded);
        EXPECT_EQ(console.flags.check_pending.load(), 1u);
        EXPECT_EQ(console.errors.raise(11), recorded);
        EXPECT_EQ(console.errors.code(), recorded);
    }
}

// A critical code goes to on_critical at once and leaves nothing pending for a checkpoint. From
// 502 to 517 the caption carries the code less 500, so 517 shows #17; 257 shows #1.
TEST_F(CheckpointTest, CriticalCodesGoToTheirOwnEnd) {
    const std::tuple<int32_t, const char*, const char*> cases[] = {
        {256, "Critical Error", "Out of stack space"},
        {257, "Critical Error #1", "Out of memory"},
        {259, "Critical Error", "Cannot find dynamic library file"},
        {260, "Critical Error", "Sub/Function does not exist in dynamic library"},
        {502, "Critical Error #2", "Out of memory"},
        {517, "Critical Error #17", "Out of memory"},
    };
    for (const auto& [code, caption, text] : cases) {
        critical.clear();
        console.errors.raise(code);
        // An assertion that ends the test, because the lines below index the first element.
        ASSERT_EQ(critical.size(), 1u) << code;
        EXPECT_EQ(critical[0].caption, caption);
        EXPECT_EQ(critical[0].text, text);
        EXPECT_FALSE(console.errors.pending());
    }
    // 501 is an ordinary error and stays recorded; the 518 after it does not replace it.
    console.errors.raise(501);
    console.errors.raise(518);
    EXPECT_EQ(console.errors.code(), 501);
}

TEST(CriticalErrorDeathTest, ShowsItsMessageAndExitsWithCodeZero) {
    HeadlessClock clock;
    // What the dialogs of a process about to end show goes to standard
    // error, where the death test finds it.
    HeadlessDialogs dialogs;
    dialogs.report = stderr;
    Console console{clock, dialogs};
    // The real ending takes the place of the fixture's collector, which is why this test builds
    // its own console.
    console.errors.on_critical = [&console](const CriticalError& error) {
        end_on_critical_error(console, error);
    };
    // The raise runs in a child process, so its exit does not end the test program. The pattern is
    // matched against what the child wrote to standard error: caption, colon, text.
    EXPECT_EXIT(console.errors.raise(503), ::testing::ExitedWithCode(0),
                "Critical Error #3: Out of memory");
}

TEST_F(CheckpointTest, NothingPendingCostsOneFlagTest) {
    checkpoint(console, 10);
    EXPECT_TRUE(dialogs.asked.empty());
    EXPECT_EQ(clock.delays, 0);
    // A checkpoint called with nothing to report clears the flag and returns.
    console.flags.check_pending.store(1);
    checkpoint(console, 11);
    EXPECT_EQ(console.flags.check_pending.load(), 0u);
    EXPECT_TRUE(dialogs.asked.empty());
}

// Overflow is code 6 and comes first, so the caption says #6 and the second raise leaves no trace.
// The checkpoint's own line number, 42, goes into both the text and error_line.
TEST_F(CheckpointTest, TwoFailingOperationsInOneStatementReportTheFirst) {
    console.errors.raise(kOverflow);
    console.errors.raise(kIllegalFunctionCall);
    checkpoint(console, 42);
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(dialogs.asked[0].caption, "Unhandled Error #6");
    EXPECT_EQ(dialogs.asked[0].text, "Line:42\nOverflow\nContinue?");
    EXPECT_EQ(console.errors.error_line, 42u);
}

TEST_F(CheckpointTest, YesClearsTheErrorAndTheScriptGoesOn) {
    dialogs.answers = {true};
    console.errors.raise(kIllegalFunctionCall);
    checkpoint(console, 7);
    EXPECT_FALSE(console.errors.pending());
    EXPECT_EQ(console.flags.check_pending.load(), 0u);
    EXPECT_EQ(console.flags.exit_requested.load(), 0);
    // The next statement's checkpoint has nothing to say.
    checkpoint(console, 8);
    EXPECT_EQ(dialogs.asked.size(), 1u);
    // And a new error of a later statement is reported with its own code.
    console.errors.raise(kOverflow);
    checkpoint(console, 9);
    ASSERT_EQ(dialogs.asked.size(), 2u);
    EXPECT_EQ(dialogs.asked[1].text, "Line:9\nOverflow\nContinue?");
}

// Answering No sets exit_requested, marks the thread stopped and then waits for the host. The hook
// finds the mark during the first delay and gives the order, so exactly one step of 16 ms passes
// before the throw.
TEST_F(CheckpointTest, NoRequestsTheExitAndStopsTheThread) {
    dialogs.answers = {false};
    host_orders_stop_when_thread_waits();
    console.errors.raise(kOverflow);
    EXPECT_THROW(checkpoint(console, 3), ProgramStopped);
    EXPECT_EQ(console.flags.exit_requested.load(), 1);
    EXPECT_EQ(console.flags.threads_stopped.load() & 1, 1u);
    // The thread waited in 16 ms steps for the order.
    EXPECT_EQ(clock.delays, 1);
    EXPECT_EQ(clock.now, 16u);
}

// The text falls back, but the caption still carries the raised number, which tells such codes
// apart.
TEST_F(CheckpointTest, UnknownCodeShowsUnprintableErrorWithItsNumber) {
    console.errors.raise(15);
    checkpoint(console, 120);
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(dialogs.asked[0].caption, "Unhandled Error #15");
    EXPECT_EQ(dialogs.asked[0].text, "Line:120\nUnprintable error\nContinue?");
}

// The order comes during the fifth delay, and 5 steps of 16 ms make 80.
TEST_F(CheckpointTest, StopProgramThreadWaitsForTheStopOrder) {
    clock.on_delay = [this] {
        if (clock.delays == 5) {
            console.flags.stop_ordered.store(1);
        }
    };
    EXPECT_THROW(stop_program_thread(console), ProgramStopped);
    EXPECT_EQ(console.flags.threads_stopped.load(), 1u);
    EXPECT_EQ(clock.now, 80u);
}

// With an error and a stop order both waiting, the order must win: a dialog here would hold up a
// program that is already being ended.
TEST_F(CheckpointTest, StopOrderStopsAtTheNextCheckpointBeforeAnyDialog) {
    console.errors.raise(kOverflow);
    console.flags.stop_ordered.store(1);
    EXPECT_THROW(checkpoint(console, 5), ProgramStopped);
    EXPECT_TRUE(dialogs.asked.empty());
    EXPECT_EQ(console.flags.threads_stopped.load() & 1, 1u);
}

TEST_F(CheckpointTest, StopIfOrdered) {
    stop_if_ordered(console);
    EXPECT_EQ(console.flags.threads_stopped.load(), 0u);
    console.flags.stop_ordered.store(1);
    EXPECT_THROW(stop_if_ordered(console), ProgramStopped);
}

// The Pause key, and the platform's own pause (a browser tab hidden), which
// is the same hold: even with Ctrl held it is no Ctrl+Break.
TEST_F(CheckpointTest, PauseHoldsTheScriptUntilTheNextKeyWhichMakesNoEntry) {
    for (const bool by_key : {true, false}) {
        Console fresh{clock, dialogs};
        Keyboard keys{fresh};
        clock.delays = 0;
        clock.now = 0;
        if (by_key) {
            keys.key_down(sdl_key::kPause, 0);
            keys.key_up(sdl_key::kPause);
        } else {
            keys.key_down(sdl_key::kLeftCtrl, 0);
            keys.pause();
            keys.key_up(sdl_key::kLeftCtrl);
        }
        EXPECT_TRUE(keys.paused()) << by_key;
        clock.on_delay = [this, &keys] {
            if (clock.delays == 50) {
                keys.key_down('a', 'a');
            }
        };
        checkpoint(fresh, 1);
        EXPECT_EQ(clock.delays, 50) << by_key;
        EXPECT_EQ(clock.now, 500u) << by_key;  // 10 ms steps
        EXPECT_FALSE(keys.paused()) << by_key;
        EXPECT_EQ(fresh.flags.exit_requested.load(), 0) << by_key;
        EXPECT_TRUE(fresh.keys.empty()) << by_key;
        EXPECT_TRUE(keys.held('a')) << by_key;
    }
}

// A paused script must also watch for the stop order, or the host would wait for a thread that
// only a key can wake.
TEST_F(CheckpointTest, PausedScriptStopsOnTheStopOrder) {
    keyboard.key_down(sdl_key::kPause, 0);
    clock.on_delay = [this] {
        if (clock.delays == 3) {
            console.flags.stop_ordered.store(1);
        }
    };
    EXPECT_THROW(checkpoint(console, 1), ProgramStopped);
}

TEST_F(CheckpointTest, PauseThenErrorShowsTheDialogAfterTheKey) {
    console.errors.raise(kOverflow);
    keyboard.key_down(sdl_key::kPause, 0);
    // Shift makes no buffer entry but ends the pause as well as a letter does. The error raised
    // before the pause is kept and reported once the wait is over.
    clock.on_delay = [this] { keyboard.key_down(sdl_key::kLeftShift, 0); };
    checkpoint(console, 4);
    EXPECT_EQ(dialogs.asked.size(), 1u);
}

// The keyboard on the host thread releases a script paused on the program
// thread (ThreadSanitizer checks the flags cross cleanly).
TEST(CheckpointThreads, KeyOnTheHostThreadEndsThePause) {
    SteadyClock clock;
    HeadlessDialogs dialogs;
    Console console{clock, dialogs};
    Keyboard keyboard{console};
    keyboard.key_down(sdl_key::kPause, 0);
    std::atomic<bool> passed{false};
    std::thread program([&] {
        checkpoint(console, 1);
        passed.store(true);
    });
    // The key must go down after the checkpoint has taken up the pause, and the fall of
    // check_pending shows that. The checkpoint therefore has to clear the flag before it waits:
    // cleared afterwards, this loop and the paused script would wait for each other.
    while (console.flags.check_pending.load() != 0) {
        std::this_thread::yield();
    }
    keyboard.key_down('x', 'x');
    // A pause that the key failed to end would show as a hang here.
    program.join();
    EXPECT_TRUE(passed.load());
    EXPECT_TRUE(console.keys.empty());
}

}  // namespace
