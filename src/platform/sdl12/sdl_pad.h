#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "host/pad_input.h"

// The game controllers plugged in, read once per host pass. SDL 1.2 over
// SDL 2 shows them in the standard controller's layout when asked to
// (choose_controller_layout), but then sends no joystick events: each pass
// reads every button and axis instead. It lists pads only when its joystick
// subsystem starts and never tells of one pulled out, so the pads are looked
// for again every second while none is open or every open one is at rest;
// a pad pulled out reads as at rest, which releases every key it held.
// Host thread only.
class SdlPads {
  public:
    static constexpr uint32_t kScanInterval = 1000;

    // Before SDL starts: the standard layout, unless the user chose.
    static void choose_controller_layout();

    SdlPads() = default;
    ~SdlPads();
    SdlPads(const SdlPads&) = delete;
    SdlPads& operator=(const SdlPads&) = delete;

    // The inputs held on any pad now (now: SDL's ticks).
    PadHeld poll(uint32_t now);
    // Closes the pads and the joystick subsystem.
    void stop();
    size_t open_count() const { return pads_.size(); }

  private:
    struct Pad {
        SDL_Joystick* joystick = nullptr;
        PadHeld held{};
    };
    void scan();
    static PadReading read(SDL_Joystick* joystick);

    std::vector<Pad> pads_;
    bool started_ = false;
    bool failed_ = false;
    uint32_t next_scan_ = 0;
};
