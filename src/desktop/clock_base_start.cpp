// The clock base at start: waiting for the wall clock's second to turn, with a
// limit for a clock that does not move.
#include "desktop/clock_base_start.h"

ClockBase fix_clock_base(const WallClock& wall_clock, Clock& clock,
                         const std::function<bool()>& stop_asked) {
    std::time_t second = wall_clock();
    const bool known = second != static_cast<std::time_t>(-1);
    if (known) {
        const std::time_t first = second;
        const uint32_t started = clock.ticks();
        // A millisecond's sleep between readings instead of a spin.
        while (second == first && clock.ticks() - started < kClockBaseWaitLimitMs &&
               !stop_asked()) {
            clock.delay(1);
            second = wall_clock();
        }
    }
    ClockBase base;
    base.base_ticks = clock.ticks();
    std::tm local{};
    if (known && second != static_cast<std::time_t>(-1) &&
        localtime_r(&second, &local) != nullptr) {
        base.base_ms = (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) * 1000;
    }
    return base;
}
