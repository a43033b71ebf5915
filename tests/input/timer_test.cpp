/*
 * Checks how timer_seconds turns a clock reading into seconds since midnight, using a clock that
 * moves only when a test sets it. The third argument chooses the path: false gives fixed steps of
 * 1/18.2 second, true rounds to multiples of the accuracy passed. Errors are read back from the
 * console, which each test gets anew.
 */
#include "input/timer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/fakes.h"

namespace {

class TimerTest : public ::testing::Test {
  protected:
    // The clock base puts tick 0 at `ms` milliseconds after midnight.
    void at(uint32_t ms) {
        console.clock_base.base_ticks = 1000;
        console.clock_base.base_ms = static_cast<int32_t>(ms);
        clock.now = 1000;
    }
    HeadlessClock clock;
    HeadlessDialogs dialogs;
    // Must follow the clock and dialogs it is built from, since members are constructed in order
    // of declaration.
    Console console{clock, dialogs};
};

TEST_F(TimerTest, StepsOfOneEighteenPointTwoSecond) {
    struct Case {
        uint32_t ms;
        double expected;
    };
    // 1000 ms is 18.2 steps, which rounds to 18, and 18 / 18.2 is about 0.989 s, then narrowed to
    // float.
    const Case cases[] = {
        {0, 0.0},
        {1000, static_cast<float>(18.0 / 18.2)},
        {12345678, static_cast<float>(std::nearbyint(12345.678 * 18.2) / 18.2)},
        {86399999, static_cast<float>(std::nearbyint(86399.999 * 18.2) / 18.2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ms);
        at(c.ms);
        double seconds = timer_seconds(console, 0, false);
        EXPECT_EQ(seconds, c.expected);
        EXPECT_EQ(seconds, static_cast<float>(seconds)) << "a single-precision value";
    }
}

TEST_F(TimerTest, AccuracyGivesItsOwnSteps) {
    at(12345678);
    EXPECT_EQ(timer_seconds(console, 0.001, true), 12345.678);
    EXPECT_EQ(timer_seconds(console, 1.0, true), 12346.0);
    EXPECT_EQ(timer_seconds(console, 10.0, true), 12350.0);
    at(12500);
    EXPECT_EQ(timer_seconds(console, 1.0, true), 12.0) << "halves round to even";
    at(13500);
    EXPECT_EQ(timer_seconds(console, 1.0, true), 14.0);
}

TEST_F(TimerTest, WrapsAtMidnight) {
    at(86399990);
    EXPECT_NEAR(timer_seconds(console, 0.001, true), 86399.99, 1e-9);
    // 86399990 + 20 ms is 10 ms past the 86400000 of a full day.
    clock.now += 20;
    EXPECT_NEAR(timer_seconds(console, 0.001, true), 0.01, 1e-9);
}

TEST_F(TimerTest, AccuracyZeroOrBelowIsAnIllegalCall) {
    for (double accuracy : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(accuracy);
        // An error left from the previous round would itself force a zero and hide what this
        // accuracy does.
        console.errors.clear();
        at(5000);
        EXPECT_EQ(timer_seconds(console, accuracy, true), 0.0);
        EXPECT_EQ(console.errors.code(), kIllegalFunctionCall);
    }
}

TEST_F(TimerTest, ExtremeAccuraciesGiveFiniteTimes) {
    at(5000);
    // 5 / denorm_min overflows to infinity, yet the time must come back unrounded.
    EXPECT_EQ(timer_seconds(console, std::numeric_limits<double>::denorm_min(), true), 5.0);
    // Zero steps times infinity would be NaN, so a plain divide, round and multiply cannot give
    // this 0.
    EXPECT_EQ(timer_seconds(console, std::numeric_limits<double>::infinity(), true), 0.0);
    EXPECT_EQ(timer_seconds(console, 1e300, true), 0.0);
    EXPECT_FALSE(console.errors.pending());
}

TEST_F(TimerTest, PendingErrorYieldsZero) {
    at(5000);
    console.errors.raise(kOverflow);
    EXPECT_EQ(timer_seconds(console, 0, false), 0.0);
    EXPECT_EQ(console.errors.code(), kOverflow);
}

}  // namespace
