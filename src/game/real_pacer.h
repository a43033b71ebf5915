#pragma once

#include <chrono>
#include <cstdint>

#include "game/pacer.h"

// The monotonic clock and the sleep that the real pacer runs on. The real
// program uses the steady clock; tests use a clock that moves only when told,
// so that the deadline arithmetic can be checked without real time.
class PaceTime {
  public:
    using Instant = std::chrono::steady_clock::time_point;
    virtual ~PaceTime() = default;
    virtual Instant now() = 0;
    // Sleeps until the deadline (or a little later).
    virtual void sleep_until(Instant deadline) = 0;
};

class SteadyPaceTime : public PaceTime {
  public:
    Instant now() override;
    void sleep_until(Instant deadline) override;
};

// The real time of one pass or turn, as an exact fraction of nanoseconds so
// that long loops do not drift: numerator / denominator ns.
struct PacePeriod {
    int64_t numerator_ns;
    int64_t denominator;
};
PacePeriod pace_period(PaceLoop loop);

// Deadline pacing: pass k of a loop may start at base + k x period. A pass
// that is a millisecond or more early sleeps to its deadline; one that is
// less early, on time or a little late starts at once, so periods shorter
// than a millisecond run in short bursts between sleeps and still average
// exactly. A pass that is more than kStallThreshold late (a pause at a
// checkpoint, the error dialog, a slow machine) restarts the base at now
// instead of running a burst to catch up. begin() and a change of loop kind
// restart the base too.
class RealPacer : public Pacer {
  public:
    static constexpr std::chrono::nanoseconds kMinimumSleep = std::chrono::milliseconds(1);
    static constexpr std::chrono::nanoseconds kStallThreshold = std::chrono::milliseconds(80);

    RealPacer();
    explicit RealPacer(PaceTime& time);
    RealPacer(const RealPacer&) = delete;
    RealPacer& operator=(const RealPacer&) = delete;

    void begin(PaceLoop loop) override;
    bool pass(PaceLoop loop) override;

  private:
    void restart(PaceLoop loop, PaceTime::Instant now);

    SteadyPaceTime steady_time_;
    PaceTime& time_;
    bool started_ = false;
    PaceLoop loop_ = PaceLoop::kFightPass;
    PacePeriod period_{0, 1};
    PaceTime::Instant base_{};
    // Passes since the base. The base moves on by a whole numerator each time
    // this reaches the denominator, so the count stays small and exact.
    int64_t passes_ = 0;
};
