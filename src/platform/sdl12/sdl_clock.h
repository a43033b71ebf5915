#pragma once

#include <SDL.h>

#include <thread>

#include "console/clock.h"

// The console's clock in the real program: SDL's millisecond tick count and
// its sleep.
class SdlClock : public Clock {
  public:
    uint32_t ticks() override { return SDL_GetTicks(); }
    void delay(uint32_t ms) override {
        if (ms == 0) {
            std::this_thread::yield();
        } else {
            SDL_Delay(ms);
        }
    }
};
