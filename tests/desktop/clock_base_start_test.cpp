#include "desktop/clock_base_start.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "support/fakes.h"

namespace {

// 2023-11-14 22:13:20 UTC: 80,000,000 ms after midnight.
constexpr std::time_t kSecond = 1700000000;
constexpr int32_t kSecondMs = 80000000;
constexpr std::time_t kUnreadable = -1;

struct ClockBaseCase {
    const char* name;
    std::time_t first;        // what the wall clock reads at first
    uint32_t moves_after_ms;  // when it reads first + 1 (0: never)
    uint32_t stop_after_ms;   // when a stop is asked (0: never)
    uint32_t expected_ticks;  // the tick count taken as the base
    int32_t expected_ms;      // milliseconds since midnight at the base
};

constexpr ClockBaseCase kCases[] = {
    {"the next second", kSecond, 300, 0, 300, kSecondMs + 1000},
    {"a frozen clock is taken as it is after 1.5 s", kSecond, 0, 0, 1500, kSecondMs},
    {"a stop signal ends the wait", kSecond, 0, 200, 200, kSecondMs},
    {"an unreadable clock: second 0 at once", kUnreadable, 0, 0, 0, 0},
};

TEST(FixClockBase, WaitsForTheNextSecondAtMostOneAndAHalfSeconds) {
    setenv("TZ", "UTC0", 1);
    tzset();
    for (const ClockBaseCase& test : kCases) {
        SCOPED_TRACE(test.name);
        HeadlessClock clock;
        WallClock wall_clock = [&] {
            if (test.first == kUnreadable) {
                return kUnreadable;
            }
            bool moved = test.moves_after_ms != 0 && clock.now >= test.moves_after_ms;
            return moved ? test.first + 1 : test.first;
        };
        auto stop_asked = [&] {
            return test.stop_after_ms != 0 && clock.now >= test.stop_after_ms;
        };
        ClockBase base = fix_clock_base(wall_clock, clock, stop_asked);
        EXPECT_EQ(base.base_ticks, test.expected_ticks);
        EXPECT_EQ(base.base_ms, test.expected_ms);
        // A millisecond's sleep per reading: no spin.
        EXPECT_EQ(clock.delays, static_cast<int>(test.expected_ticks));
    }
}

}  // namespace
