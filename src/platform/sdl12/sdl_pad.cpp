#include "platform/sdl12/sdl_pad.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "host/terminal_text.h"

namespace {

// SDL 1.2's hat bits.
constexpr Uint8 kHatUp = 1;
constexpr Uint8 kHatRight = 2;
constexpr Uint8 kHatDown = 4;
constexpr Uint8 kHatLeft = 8;

// The setting by which SDL 1.2 over SDL 2 shows pads in the standard
// controller's layout; it reads it each time its joystick subsystem starts.
constexpr const char* kStandardLayout = "SDL12COMPAT_USE_GAME_CONTROLLERS";

bool at_rest(const PadHeld& held) {
    return std::none_of(held.begin(), held.end(), [](bool down) { return down; });
}

}  // namespace

void SdlPads::choose_controller_layout() {
    player_chose_layout_ = std::getenv(kStandardLayout) != nullptr;
    setenv(kStandardLayout, "1", 0);
}

SdlPads::~SdlPads() {
    stop();
}

void SdlPads::stop() {
    // The pads are closed while their subsystem still runs. started_ makes a second call harmless,
    // as when the destructor follows an explicit stop.
    for (Pad& pad : pads_) {
        SDL_JoystickClose(pad.joystick);
    }
    pads_.clear();
    if (started_) {
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        started_ = false;
    }
}

void SdlPads::scan() {
    stop();
    const char* chosen = std::getenv(kStandardLayout);
    const bool standard = chosen == nullptr || std::string(chosen) != "0";
    if (!open_all()) {
        // No joystick support at all: the keyboard alone, and no more tries.
        failed_ = true;
        return;
    }
    // Joysticks as they are (the player's choice) have the default layout.
    default_layout_ = !standard;
    if (!pads_.empty() || !standard || player_chose_layout_) {
        return;
    }
    // None with a mapping: the joysticks as they are. The setting is only
    // ever changed in place here, never added or removed.
    setenv(kStandardLayout, "0", 1);
    const bool opened = open_all();
    setenv(kStandardLayout, "1", 1);
    if (!opened || pads_.empty()) {
        stop();
        return;
    }
    default_layout_ = true;
    for (const Pad& pad : pads_) {
        const char* found = SDL_JoystickName(SDL_JoystickIndex(pad.joystick));
        const std::string name = found != nullptr ? found : "";
        if (std::find(told_.begin(), told_.end(), name) == told_.end()) {
            told_.push_back(name);
            std::fprintf(stderr,
                         "boxing: the joystick \"%s\" has no game-controller mapping: it plays "
                         "with a default layout; SDL_GAMECONTROLLERCONFIG can give it its own "
                         "(see boxing(6))\n",
                         printable(name).c_str());
        }
    }
}

bool SdlPads::open_all() {
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) {
        return false;
    }
    started_ = true;
    // The pads are read each pass; their events would only fill the queue.
    SDL_JoystickEventState(SDL_IGNORE);
    const int count = SDL_NumJoysticks();
    for (int index = 0; index < count; ++index) {
        if (SDL_Joystick* joystick = SDL_JoystickOpen(index)) {
            pads_.push_back({joystick, {}});
        }
    }
    if (pads_.empty()) {
        // Nothing to read: the subsystem waits for the next look.
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        started_ = false;
    }
    return true;
}

PadReading SdlPads::read(SDL_Joystick* joystick, bool standard_layout) {
    PadReading reading;
    if (standard_layout) {
        const int buttons =
            std::min(SDL_JoystickNumButtons(joystick), static_cast<int>(PadReading::kButtons));
        for (int button = 0; button < buttons; ++button) {
            reading.buttons[static_cast<size_t>(button)] =
                SDL_JoystickGetButton(joystick, button) != 0;
        }
        const int axes =
            std::min(SDL_JoystickNumAxes(joystick), static_cast<int>(PadReading::kAxes));
        for (int axis = 0; axis < axes; ++axis) {
            reading.axes[static_cast<size_t>(axis)] = SDL_JoystickGetAxis(joystick, axis);
        }
    } else {
        const int buttons =
            std::min(SDL_JoystickNumButtons(joystick), static_cast<int>(kDefaultButtons.size()));
        for (int button = 0; button < buttons; ++button) {
            reading.buttons[static_cast<size_t>(kDefaultButtons[static_cast<size_t>(button)])] =
                SDL_JoystickGetButton(joystick, button) != 0;
        }
        // The first two axes, as the left stick.
        for (int axis = 0; axis < std::min(SDL_JoystickNumAxes(joystick), 2); ++axis) {
            reading.axes[static_cast<size_t>(axis)] = SDL_JoystickGetAxis(joystick, axis);
        }
    }
    // A pad outside the standard layout may have its D-pad as a hat.
    if (SDL_JoystickNumHats(joystick) > 0) {
        const Uint8 hat = SDL_JoystickGetHat(joystick, 0);
        auto press = [&reading](PadInput input, bool down) {
            reading.buttons[static_cast<size_t>(input)] =
                reading.buttons[static_cast<size_t>(input)] || down;
        };
        press(PadInput::kDpadUp, (hat & kHatUp) != 0);
        press(PadInput::kDpadDown, (hat & kHatDown) != 0);
        press(PadInput::kDpadLeft, (hat & kHatLeft) != 0);
        press(PadInput::kDpadRight, (hat & kHatRight) != 0);
    }
    return reading;
}

PadHeld SdlPads::poll(uint32_t now) {
    const bool resting =
        std::all_of(pads_.begin(), pads_.end(), [](const Pad& pad) { return at_rest(pad.held); });
    if (!failed_ && resting && static_cast<int32_t>(now - next_scan_) >= 0) {
        next_scan_ = now + kScanInterval;
        scan();
    }
    PadHeld held{};
    if (pads_.empty()) {
        return held;
    }
    SDL_JoystickUpdate();
    for (Pad& pad : pads_) {
        pad.held = held_inputs(read(pad.joystick, !default_layout_), pad.held);
        for (size_t index = 0; index < kPadInputCount; ++index) {
            held[index] = held[index] || pad.held[index];
        }
    }
    return held;
}
