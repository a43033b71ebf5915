#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "console/input_context.h"
#include "host/bindings.h"

// The standard controller's buttons and axes as a platform reads them in
// one pass: buttons in PadInput's order up to the D-pad's right, axes in the
// order left X, left Y, right X, right Y, left trigger, right trigger, from
// -32768 to 32767 (y grows downwards; the triggers rest at 0 or below).
struct PadReading {
    static constexpr size_t kButtons = 15;
    static constexpr size_t kAxes = 6;
    std::array<bool, kButtons> buttons{};
    std::array<int16_t, kAxes> axes{};
};

// Which PadInputs are held.
using PadHeld = std::array<bool, kPadInputCount>;

// The inputs a reading holds. A stick direction or trigger goes down past
// kPressAt and comes up again below kReleaseAt (held is the inputs held
// before), so that a stick resting near the edge of its dead zone does not
// chatter.
struct PadDeadZone {
    static constexpr int kPressAt = 16000;
    static constexpr int kReleaseAt = 12000;
};
PadHeld held_inputs(const PadReading& reading, const PadHeld& held);

// What a pad's input does as it goes down or comes up: a key of the program
// pressed (down) or let go of (its key number in action.key), or full screen
// or the screenshot, which act as the input goes down and have no up.
struct PadKeyChange {
    KeyAction action;
    bool down = true;
};

// A pad's inputs as ordinary key presses and releases of the program's keys,
// so that the script, the KeyBuffer and recordings see what a keyboard would
// make. In the fight each input acts as the game key it is bound to, held as
// long as it is (two inputs on one key are two holders of it, which the host
// counts with the keyboard's). Elsewhere the pad has fixed controls of its
// own:
//
//   menus and "any key": the D-pad and the left stick up and down are Up and
//   Down, A and Start are Enter, Back is Pause, any other button a Space;
//
//   typing a line: Up and Down type the next or the previous character at
//   the cursor (Backspace, then the character), Right or A moves on to the
//   next place, Left or B rubs out, Start is Enter, Back is Pause;
//
//   the creation screen: Up/Down are 1/4 (health), Right/Left 2/5 (attack),
//   Y or the right shoulder 3 and X or the left shoulder 6 (super), Start 0.
//
// The bindings of Pause, full screen and the screenshot hold everywhere.
// Host thread only.
class PadKeys {
  public:
    // The characters that typing runs through, in order.
    static constexpr std::string_view kNumberCharacters = "1234567890.-";
    static constexpr std::string_view kTextCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789.-";

    // One pass: the inputs held now; the changes that bring the program's
    // keys in line with them, releases first.
    std::vector<PadKeyChange> update(const PadHeld& held, InputContext context,
                                     const Bindings& bindings);
    // The pad is gone or lost its window: every key it holds comes up.
    std::vector<PadKeyChange> release_all();
    // The inputs held now press nothing until they are released (they
    // answered something else, the controls screen).
    void absorb(const PadHeld& held);
    // The inputs that pressed key answered something else (the dialog):
    // their release lets go of nothing.
    void forget(int key);

    const PadHeld& held() const { return held_; }

  private:
    struct Press {
        bool tap = false;  // down and up at once
        KeyAction action;
    };
    std::vector<Press> presses_for(PadInput input, InputContext context, const Bindings& bindings);
    std::vector<Press> typing(PadInput input, std::string_view characters);
    void release(PadInput input, std::vector<PadKeyChange>& changes);

    PadHeld held_{};
    // The program's key each held input keeps down (0 for none).
    std::array<int, kPadInputCount> key_of_{};
    // The character being chosen at the cursor, or -1 before the first.
    int character_ = -1;
    InputContext last_context_ = InputContext::kMenu;
};
