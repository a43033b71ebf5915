#pragma once

#include <cstdint>

#include "game/real_pacer.h"
#include "host/headless.h"

// The time of a recording as the window lived it, kept with no waiting: the
// headless clock moves on by every wait of the program (its waits, the
// bell, the player's hesitations the recording holds) and, as the pacer of
// the window's game, by the time of every pass of the script's loops. So
// the real pacer itself, run on this time, puts each pass where it was in
// the window. In nanoseconds from the start of the program.
class RecordingTime : public PaceTime {
  public:
    explicit RecordingTime(HeadlessClock& clock) : clock_(clock) {}

    Instant now() override { return Instant(std::chrono::nanoseconds(ns())); }
    // Moves the time on to the deadline, as a wait of the program: the
    // clock's own wait for the whole milliseconds.
    void sleep_until(Instant deadline) override;

    int64_t ns() const { return int64_t{clock_.now} * 1'000'000 + below_ms_; }

  private:
    HeadlessClock& clock_;
    // The time past the clock's last whole millisecond.
    int64_t below_ms_ = 0;
};

// The frames of a video at a constant rate: frame k shows the picture at
// k / rate seconds, as it was after everything the program did before then.
class FrameTimes {
  public:
    explicit FrameTimes(int rate) : rate_(rate) {}

    int rate() const { return rate_; }
    // When frame k is shown, in nanoseconds, rounded up.
    int64_t time_of(int64_t frame) const { return (frame * 1'000'000'000 + rate_ - 1) / rate_; }
    // The frames the time has passed: those before `now` not yet taken.
    int64_t due_before(int64_t now) const;
    // The frames up to `frame` are taken.
    void taken(int64_t frames) { next_ = frames; }
    int64_t next() const { return next_; }

  private:
    int rate_;
    int64_t next_ = 0;
};
