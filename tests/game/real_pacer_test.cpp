#include "game/real_pacer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;
using std::chrono::seconds;

// Time that moves only when the test or a sleep moves it. A sleep lands on
// its deadline plus `oversleep`, as a real sleep lands a little late.
class FakePaceTime : public PaceTime {
  public:
    Instant now() override {
        ++now_calls;
        return current;
    }
    void sleep_until(Instant deadline) override {
        sleeps.push_back({current, deadline});
        current = std::max(current, deadline) + oversleep;
    }
    void advance(nanoseconds step) { current += step; }

    struct Sleep {
        Instant from;
        Instant until;
    };
    Instant current{seconds(1000)};
    nanoseconds oversleep{0};
    int now_calls = 0;
    std::vector<Sleep> sleeps;
};

nanoseconds offset_of_pass(PaceLoop loop, int64_t k) {
    PacePeriod period = pace_period(loop);
    return nanoseconds(k * period.numerator_ns / period.denominator);
}

// Runs `passes` passes of one loop, each doing `work`, and records when each
// pass was let start.
std::vector<PaceTime::Instant> run_loop(FakePaceTime& time, RealPacer& pacer, PaceLoop loop,
                                        int64_t passes, nanoseconds work) {
    std::vector<PaceTime::Instant> starts;
    starts.reserve(static_cast<size_t>(passes));
    for (int64_t k = 0; k < passes; ++k) {
        pacer.pass(loop);
        starts.push_back(time.current);
        time.advance(work);
    }
    return starts;
}

struct LoopCase {
    const char* name;
    PaceLoop loop;
    int64_t passes;
    nanoseconds work;
    nanoseconds oversleep;
    nanoseconds expected_last_start;  // from the base
};

void PrintTo(const LoopCase& c, std::ostream* os) {
    *os << c.name;
}

class PacerLoopTable : public ::testing::TestWithParam<LoopCase> {};

// Pass k starts no earlier than a millisecond before its deadline and no later
// than its deadline (or the end of the previous pass, when that was late),
// plus the sleep's own lateness.
TEST_P(PacerLoopTable, EveryPassStartsWithinAMillisecondBeforeItsDeadline) {
    const LoopCase& c = GetParam();
    FakePaceTime time;
    time.oversleep = c.oversleep;
    RealPacer pacer(time);
    pacer.begin(c.loop);
    PaceTime::Instant base = time.current;
    std::vector<PaceTime::Instant> starts = run_loop(time, pacer, c.loop, c.passes, c.work);

    PaceTime::Instant previous_end = base;
    for (int64_t k = 0; k < c.passes; ++k) {
        PaceTime::Instant deadline = base + offset_of_pass(c.loop, k);
        PaceTime::Instant start = starts[static_cast<size_t>(k)];
        ASSERT_GT(start, deadline - RealPacer::kMinimumSleep) << "pass " << k;
        ASSERT_LE(start, std::max(deadline, previous_end) + c.oversleep) << "pass " << k;
        previous_end = start + c.work;
    }
    nanoseconds last_start = starts.back() - base;
    EXPECT_GT(last_start, c.expected_last_start - RealPacer::kMinimumSleep);
    EXPECT_LE(last_start, c.expected_last_start + c.oversleep + c.work);
}

// The loops of the game at their full lengths: a 1:00 round, one count step,
// the busy wait before the table, a second of the menu.
INSTANTIATE_TEST_SUITE_P(
    Loops, PacerLoopTable,
    ::testing::Values(
        LoopCase{"round_of_6161_passes", PaceLoop::kFightPass, 6161, microseconds(2500),
                 nanoseconds(0), nanoseconds(6160LL * 1'000'000'000 / 101)},
        LoopCase{"round_with_late_sleeps", PaceLoop::kFightPass, 6161, microseconds(2500),
                 microseconds(400), nanoseconds(6160LL * 1'000'000'000 / 101)},
        LoopCase{"count_step_of_3001_turns", PaceLoop::kCountTurn, 3001, microseconds(20),
                 nanoseconds(0), nanoseconds(3000LL * 1'000'000'000 / 3001)},
        LoopCase{"count_step_with_late_sleeps", PaceLoop::kCountTurn, 3001, microseconds(20),
                 microseconds(150), nanoseconds(3000LL * 1'000'000'000 / 3001)},
        LoopCase{"busy_wait_of_50001_turns", PaceLoop::kBusyWait, 50001, nanoseconds(0),
                 nanoseconds(0), microseconds(30LL * 50000)},
        LoopCase{"busy_wait_with_late_sleeps", PaceLoop::kBusyWait, 50001, nanoseconds(100),
                 microseconds(80), microseconds(30LL * 50000)},
        LoopCase{"menu_second", PaceLoop::kMenuPass, 101, microseconds(300), nanoseconds(0),
                 seconds(1)}),
    [](const ::testing::TestParamInfo<LoopCase>& info) { return std::string(info.param.name); });

TEST(RealPacer, NeverSleepsLessThanAMillisecondAndNeverPollsTheClock) {
    const PaceLoop loops[] = {PaceLoop::kFightPass, PaceLoop::kCountTurn, PaceLoop::kBusyWait,
                              PaceLoop::kMenuPass};
    for (PaceLoop loop : loops) {
        FakePaceTime time;
        RealPacer pacer(time);
        pacer.begin(loop);
        int calls_before = time.now_calls;
        run_loop(time, pacer, loop, 20000, microseconds(3));
        // One clock reading per pass: a pacer that waited by polling the clock
        // would read it many times.
        EXPECT_EQ(time.now_calls - calls_before, 20000);
        ASSERT_FALSE(time.sleeps.empty());
        for (const FakePaceTime::Sleep& sleep : time.sleeps) {
            ASSERT_GE(sleep.until - sleep.from, RealPacer::kMinimumSleep);
        }
    }
}

TEST(RealPacer, APassSaysWhetherItSlept) {
    FakePaceTime time;
    RealPacer pacer(time);
    pacer.begin(PaceLoop::kFightPass);
    EXPECT_FALSE(pacer.pass(PaceLoop::kFightPass)) << "the first pass starts at once";
    time.advance(microseconds(100));
    size_t sleeps_before = time.sleeps.size();
    EXPECT_TRUE(pacer.pass(PaceLoop::kFightPass)) << "9.8 ms early";
    EXPECT_EQ(time.sleeps.size(), sleeps_before + 1);
    time.advance(milliseconds(30));
    EXPECT_FALSE(pacer.pass(PaceLoop::kFightPass)) << "late";
}

TEST(RealPacer, ShortTurnsRunInBurstsOfAboutAMillisecond) {
    FakePaceTime time;
    RealPacer pacer(time);
    pacer.begin(PaceLoop::kBusyWait);
    run_loop(time, pacer, PaceLoop::kBusyWait, 50001, nanoseconds(0));
    // 1.5 s of 30 us turns with sleeps of at least a millisecond: about 1500.
    EXPECT_GE(time.sleeps.size(), 1400u);
    EXPECT_LE(time.sleeps.size(), 1500u);
}

TEST(RealPacer, LongLoopsDoNotDrift) {
    FakePaceTime time;
    RealPacer pacer(time);
    pacer.begin(PaceLoop::kFightPass);
    PaceTime::Instant base = time.current;
    // An hour of fight passes: the last starts exactly on its deadline.
    const int64_t passes = 101LL * 3600;
    run_loop(time, pacer, PaceLoop::kFightPass, passes, nanoseconds(0));
    EXPECT_EQ(time.current - base, nanoseconds((passes - 1) * 1'000'000'000 / 101));
}

TEST(RealPacer, AStallRestartsTheBaseInsteadOfCatchingUp) {
    FakePaceTime time;
    RealPacer pacer(time);
    pacer.begin(PaceLoop::kFightPass);
    run_loop(time, pacer, PaceLoop::kFightPass, 10, microseconds(500));
    time.advance(milliseconds(500));  // the error dialog, say

    size_t sleeps_before = time.sleeps.size();
    pacer.pass(PaceLoop::kFightPass);
    PaceTime::Instant restart = time.current;
    EXPECT_EQ(time.sleeps.size(), sleeps_before);  // starts at once
    time.advance(microseconds(500));

    pacer.pass(PaceLoop::kFightPass);
    ASSERT_EQ(time.sleeps.size(), sleeps_before + 1);  // no burst of passes
    EXPECT_EQ(time.sleeps.back().until, restart + offset_of_pass(PaceLoop::kFightPass, 1));
}

TEST(RealPacer, ASmallDelayIsMadeUpOnTheSameBase) {
    FakePaceTime time;
    RealPacer pacer(time);
    pacer.begin(PaceLoop::kFightPass);
    PaceTime::Instant base = time.current;
    run_loop(time, pacer, PaceLoop::kFightPass, 10, microseconds(500));
    time.advance(milliseconds(30));  // under the stall threshold

    size_t sleeps_before = time.sleeps.size();
    // Passes 10-12 are due by now and run back to back; pass 13 is on the
    // old grid again.
    run_loop(time, pacer, PaceLoop::kFightPass, 4, microseconds(500));
    ASSERT_EQ(time.sleeps.size(), sleeps_before + 1);
    EXPECT_EQ(time.sleeps.back().until, base + offset_of_pass(PaceLoop::kFightPass, 13));
}

TEST(RealPacer, BeginAndAChangeOfLoopRestartTheBase) {
    FakePaceTime time;
    RealPacer pacer(time);
    pacer.begin(PaceLoop::kFightPass);
    run_loop(time, pacer, PaceLoop::kFightPass, 5, microseconds(500));
    time.advance(microseconds(3300));  // off the fight grid

    // A new round: timed from now, not from the old base.
    pacer.begin(PaceLoop::kFightPass);
    PaceTime::Instant round_start = time.current;
    run_loop(time, pacer, PaceLoop::kFightPass, 2, microseconds(500));
    EXPECT_EQ(time.sleeps.back().until, round_start + offset_of_pass(PaceLoop::kFightPass, 1));

    // A count begins inside a pass without begin(): the kind changed.
    time.advance(microseconds(1700));
    PaceTime::Instant count_start = time.current;
    size_t sleeps_before_count = time.sleeps.size();
    // Turns 0-3 fall within a millisecond of the count's start and run at
    // once; turn 4 waits for its deadline.
    run_loop(time, pacer, PaceLoop::kCountTurn, 5, microseconds(10));
    ASSERT_EQ(time.sleeps.size(), sleeps_before_count + 1);
    EXPECT_EQ(time.sleeps.back().until, count_start + offset_of_pass(PaceLoop::kCountTurn, 4));

    // Back to the fight after the count.
    time.advance(microseconds(700));
    PaceTime::Instant resumed = time.current;
    run_loop(time, pacer, PaceLoop::kFightPass, 2, microseconds(500));
    EXPECT_EQ(time.sleeps.back().until, resumed + offset_of_pass(PaceLoop::kFightPass, 1));
}

TEST(RealPacer, APassBeforeAnyBeginStartsTheLoop) {
    FakePaceTime time;
    RealPacer pacer(time);
    PaceTime::Instant start = time.current;
    run_loop(time, pacer, PaceLoop::kMenuPass, 3, microseconds(100));
    ASSERT_EQ(time.sleeps.size(), 2u);
    EXPECT_EQ(time.sleeps[0].until, start + milliseconds(10));
    EXPECT_EQ(time.sleeps[1].until, start + milliseconds(20));
}

}  // namespace
