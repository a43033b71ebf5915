#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "host/pad_input.h"

// The game controllers plugged in, read once per host pass. SDL 1.2 over
// SDL 2 shows them in the standard controller's layout when asked to
// (choose_controller_layout), but then sends no joystick events: each pass
// reads every button and axis instead. It lists pads only when its joystick
// subsystem starts and never tells of one pulled out, so the pads are looked
// for again every second while none is open or every open one is at rest;
// a pad pulled out reads as at rest, which releases every key it held.
//
// In that layout SDL shows only the pads it has a mapping for. When it shows
// none, the joysticks are looked for again as they are, and played with a
// default layout: the first two axes are the left stick, the first hat the
// D-pad, and buttons 0 to 10 A, B, X, Y, the shoulders, Back, Start, Guide
// and the sticks, in that order (an Xbox pad's); so do all pads when the
// player has SDL show them as they are. Each joystick without a mapping is
// named once on standard error, with the way to give it a mapping.
// Host thread only.
class SdlPads {
  public:
    static constexpr uint32_t kScanInterval = 1000;

    // Before SDL starts: the standard layout, unless the player chose.
    void choose_controller_layout();
    // The buttons of a joystick without a mapping, in the standard
    // controller's order from raw button 0 on.
    static constexpr std::array<PadInput, 11> kDefaultButtons = {
        PadInput::kA,
        PadInput::kB,
        PadInput::kX,
        PadInput::kY,
        PadInput::kLeftShoulder,
        PadInput::kRightShoulder,
        PadInput::kBack,
        PadInput::kStart,
        PadInput::kGuide,
        PadInput::kLeftStick,
        PadInput::kRightStick,
    };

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
    // Starts the joystick subsystem and opens every pad it shows; false when
    // it cannot start at all.
    bool open_all();
    static PadReading read(SDL_Joystick* joystick, bool standard_layout);

    std::vector<Pad> pads_;
    bool started_ = false;
    bool failed_ = false;
    // The player set the layout: it stays as they set it.
    bool player_chose_layout_ = false;
    // The pads open are joysticks without a mapping, in the default layout.
    bool default_layout_ = false;
    uint32_t next_scan_ = 0;
    // The joysticks without a mapping already named on standard error.
    std::vector<std::string> told_;
};
