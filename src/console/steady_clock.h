/*
 * Counts milliseconds from the object's own construction and really puts the calling thread to
 * sleep, so tick counts of two instances don't compare.
 */
#pragma once

#include <chrono>
#include <thread>

#include "console/clock.h"

// A Clock on the monotonic clock, for runs without SDL.
class SteadyClock : public Clock {
  public:
    uint32_t ticks() override {
        auto elapsed = std::chrono::steady_clock::now() - start_;
        // The cast keeps the low 32 bits: the count wraps to 0 after about 49.7 days.
        return static_cast<uint32_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
    }
    void delay(uint32_t ms) override {
        if (ms == 0) {
            std::this_thread::yield();
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        }
    }

  private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};
