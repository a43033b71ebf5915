#pragma once

#include <cstdint>
#include <ctime>
#include <functional>

#include "console/clock.h"
#include "console/console.h"

// The wall clock's seconds, as time() gives them; -1 when it cannot be read.
// A fake in tests.
using WallClock = std::function<std::time_t()>;

// How long start-up waits for the wall clock's second to change. A clock that
// does not move (frozen by a time-faking library, or a broken clock) would
// hold start-up for ever; after this the clock is taken as it is.
constexpr uint32_t kClockBaseWaitLimitMs = 1500;

// The clock base at the start of a wall-clock second: waits, a millisecond at
// a time on clock, until the second changes, the wait limit has passed or
// stop_asked says the program is to end; then takes clock's tick count and
// the local time of the second last read. A wall clock that cannot be read
// gives second 0 at once.
ClockBase fix_clock_base(const WallClock& wall_clock, Clock& clock,
                         const std::function<bool()>& stop_asked);
