#pragma once

#include <cstdint>

// A tone of the bell: its pitch and how long it sounds.
struct Tone {
    double frequency_hz = 0.0;
    uint32_t duration_ms = 0;
};

// What sounds the bell's tone (SDL audio in the real program; a recording
// fake in tests). Called on the program thread; sound() queues the tone and
// returns at once, the caller keeps the pause that goes with it.
class Bell {
  public:
    virtual ~Bell() = default;
    virtual void sound(const Tone& tone) = 0;
};
