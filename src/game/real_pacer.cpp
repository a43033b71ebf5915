// The pacer of the real program: each loop's passes at the game's speed.
#include "game/real_pacer.h"

#include <thread>

PaceTime::Instant SteadyPaceTime::now() {
    return std::chrono::steady_clock::now();
}

void SteadyPaceTime::sleep_until(Instant deadline) {
    std::this_thread::sleep_until(deadline);
}

PacePeriod pace_period(PaceLoop loop) {
    switch (loop) {
        case PaceLoop::kFightPass:
            return {1'000'000'000, 101};
        case PaceLoop::kCountTurn:
            return {1'000'000'000, 3001};
        case PaceLoop::kBusyWait:
            return {30'000, 1};
        case PaceLoop::kMenuPass:
            // 100 a second take a typed key within 10 ms and keep the menus
            // near 1 % of a core; 200 a second cost twice that for nothing.
            return {1'000'000'000, 100};
    }
    return {0, 1};
}

RealPacer::RealPacer() : time_(steady_time_) {}

RealPacer::RealPacer(PaceTime& time) : time_(time) {}

void RealPacer::begin(PaceLoop loop) {
    restart(loop, time_.now());
}

void RealPacer::restart(PaceLoop loop, PaceTime::Instant now) {
    started_ = true;
    loop_ = loop;
    period_ = pace_period(loop);
    base_ = now;
    passes_ = 0;
}

bool RealPacer::pass(PaceLoop loop) {
    PaceTime::Instant now = time_.now();
    if (!started_ || loop != loop_) {
        restart(loop, now);
    }
    PaceTime::Instant deadline =
        base_ + std::chrono::nanoseconds(passes_ * period_.numerator_ns / period_.denominator);
    const bool sleeps = deadline - now >= kMinimumSleep;
    if (sleeps) {
        time_.sleep_until(deadline);
    } else if (now - deadline > kStallThreshold) {
        // Too far behind to catch up unseen: this pass starts a new base.
        base_ = now;
        passes_ = 0;
    }
    ++passes_;
    if (passes_ == period_.denominator) {
        base_ += std::chrono::nanoseconds(period_.numerator_ns);
        passes_ = 0;
    }
    return sleeps;
}
