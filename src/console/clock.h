#pragma once

#include <cstdint>

// The millisecond tick count and sleep the console runs on (SDL_GetTicks and
// SDL_Delay in the real program; a steady clock headless; a manual clock in
// tests).
class Clock {
  public:
    virtual ~Clock() = default;
    virtual uint32_t ticks() = 0;
    // Sleeps about ms milliseconds; 0 yields the processor once.
    virtual void delay(uint32_t ms) = 0;
};
