#include "host/pad_input.h"

#include <algorithm>

#include "console/keyboard.h"

namespace {

using P = PadInput;

constexpr size_t kLeftX = 0;
constexpr size_t kLeftY = 1;
constexpr size_t kRightX = 2;
constexpr size_t kRightY = 3;
constexpr size_t kLeftTrigger = 4;
constexpr size_t kRightTrigger = 5;

// Both limits count as held. A value of 13000 keeps a held direction down but does not press a
// free one.
bool past(int value, bool was_held) {
    return value >= (was_held ? PadDeadZone::kReleaseAt : PadDeadZone::kPressAt);
}

bool is_up(P input) {
    return input == P::kDpadUp || input == P::kLeftStickUp;
}
bool is_down(P input) {
    return input == P::kDpadDown || input == P::kLeftStickDown;
}
bool is_left(P input) {
    return input == P::kDpadLeft || input == P::kLeftStickLeft;
}
bool is_right(P input) {
    return input == P::kDpadRight || input == P::kLeftStickRight;
}
// The triggers are read as axes but count as buttons here, so in a menu they act like the other
// buttons.
bool is_button(P input) {
    return static_cast<size_t>(input) < PadReading::kButtons || input == P::kLeftTrigger ||
           input == P::kRightTrigger;
}

KeyAction key(int number, uint32_t text) {
    return KeyAction{KeyAction::Kind::kKey, number, text, false};
}

// 'Q' (81) becomes key 113 with text 81; a digit, space, dot or minus has the same number for
// both.
KeyAction character_key(char character) {
    // Letters go down as their key with the capital's text, as with Shift.
    const int number = character >= 'A' && character <= 'Z' ? character | 0x20 : character;
    return key(number, static_cast<uint8_t>(character));
}

KeyAction key_up(int number) {
    return KeyAction{KeyAction::Kind::kKey, number, 0, false};
}

}  // namespace

// The flags passed in only choose the threshold of sticks and triggers; buttons are taken as they
// are read.
PadHeld held_inputs(const PadReading& reading, const PadHeld& held) {
    PadHeld now{};
    for (size_t button = 0; button < PadReading::kButtons; ++button) {
        now[button] = reading.buttons[button];
    }
    auto direction = [&](P input, int value) {
        now[static_cast<size_t>(input)] = past(value, held[static_cast<size_t>(input)]);
    };
    const auto& axes = reading.axes;
    // -32768 has no positive twin: the negative side is read one short.
    auto negated = [](int16_t value) { return -static_cast<int>(value) - 1; };
    // With the one-short negation -32768 reads as 32767 and -16001 as 16000, so left and up first
    // press at -16001 while right and down press at 16000.
    direction(P::kLeftStickLeft, negated(axes[kLeftX]));
    direction(P::kLeftStickRight, axes[kLeftX]);
    direction(P::kLeftStickUp, negated(axes[kLeftY]));
    direction(P::kLeftStickDown, axes[kLeftY]);
    direction(P::kRightStickLeft, negated(axes[kRightX]));
    direction(P::kRightStickRight, axes[kRightX]);
    direction(P::kRightStickUp, negated(axes[kRightY]));
    direction(P::kRightStickDown, axes[kRightY]);
    direction(P::kLeftTrigger, axes[kLeftTrigger]);
    direction(P::kRightTrigger, axes[kRightTrigger]);
    return now;
}

std::vector<PadKeyChange> PadKeys::update(const PadHeld& held, InputContext context,
                                          const Bindings& bindings) {
    std::vector<PadKeyChange> changes;
    if (context != last_context_) {
        // A new screen starts typing afresh.
        character_ = -1;
        last_context_ = context;
    }
    // Releases first, so that a key handed from one input to another in
    // the same pass comes up before it goes down again.
    for (size_t index = 0; index < kPadInputCount; ++index) {
        if (held_[index] && !held[index]) {
            held_[index] = false;
            release(static_cast<P>(index), changes);
        }
    }
    for (size_t index = 0; index < kPadInputCount; ++index) {
        if (held_[index] || !held[index]) {
            continue;
        }
        held_[index] = true;
        for (const Press& press : presses_for(static_cast<P>(index), context, bindings)) {
            changes.push_back({press.action, true});
            if (press.action.kind != KeyAction::Kind::kKey) {
                continue;  // full screen and the screenshot have no up
            }
            if (press.tap) {
                changes.push_back({key_up(press.action.key), false});
            } else {
                key_of_[index] = press.action.key;
            }
        }
    }
    return changes;
}

std::vector<PadKeyChange> PadKeys::release_all() {
    std::vector<PadKeyChange> changes;
    for (size_t index = 0; index < kPadInputCount; ++index) {
        if (held_[index]) {
            held_[index] = false;
            release(static_cast<P>(index), changes);
        }
    }
    character_ = -1;
    return changes;
}

void PadKeys::absorb(const PadHeld& held) {
    held_ = held;
    key_of_.fill(0);
    character_ = -1;
}

void PadKeys::forget(int key) {
    std::replace(key_of_.begin(), key_of_.end(), key, 0);
}

void PadKeys::release(PadInput input, std::vector<PadKeyChange>& changes) {
    const int number = key_of_[static_cast<size_t>(input)];
    key_of_[static_cast<size_t>(input)] = 0;
    if (number != 0) {
        changes.push_back({key_up(number), false});
    }
}

std::vector<PadKeys::Press> PadKeys::presses_for(PadInput input, InputContext context,
                                                 const Bindings& bindings) {
    const std::optional<GameKey> bound = bindings.bound_to(BoundInput::pad(input));
    // Bindings come before the fixed controls, but outside the fight only these three game keys
    // count; an input bound to another one falls through to the switch.
    if (bound && (context == InputContext::kFight || *bound == GameKey::kPause ||
                  *bound == GameKey::kFullScreen || *bound == GameKey::kScreenshot)) {
        return {{false, game_key_action(*bound)}};
    }
    switch (context) {
        case InputContext::kFight:
            return {};
        case InputContext::kMenu:
            if (is_up(input)) {
                return {{false, key(sdl_key::kUp, 0)}};
            }
            if (is_down(input)) {
                return {{false, key(sdl_key::kDown, 0)}};
            }
            if (input == P::kA || input == P::kStart) {
                return {{false, key(sdl_key::kReturn, 13)}};
            }
            // Comes after the tests for Up, Down, A and Start, which would otherwise turn into
            // Spaces as well. Stick directions that reach this point press nothing.
            if (is_button(input)) {
                return {{false, key(sdl_key::kSpace, ' ')}};
            }
            return {};
        case InputContext::kTypingNumber:
            return typing(input, kNumberCharacters);
        case InputContext::kTypingText:
            return typing(input, kTextCharacters);
        case InputContext::kCreation: {
            char digit = 0;
            if (is_up(input)) {
                digit = '1';
            } else if (is_down(input)) {
                digit = '4';
            } else if (is_right(input)) {
                digit = '2';
            } else if (is_left(input)) {
                digit = '5';
            } else if (input == P::kY || input == P::kRightShoulder) {
                digit = '3';
            } else if (input == P::kX || input == P::kLeftShoulder) {
                digit = '6';
            } else if (input == P::kStart) {
                digit = '0';
            }
            if (digit == 0) {
                return {};
            }
            // Sent as a tap, so holding the input changes the value one time only. The digit
            // serves as key number and text alike.
            return {{true, key(digit, static_cast<uint8_t>(digit))}};
        }
    }
    return {};
}

// character_ is the index of the character now standing at the cursor, or -1 when none has been
// chosen there.
std::vector<PadKeys::Press> PadKeys::typing(PadInput input, std::string_view characters) {
    const KeyAction backspace = key(sdl_key::kBackspace, 8);
    const int count = static_cast<int>(characters.size());
    if (is_up(input) || is_down(input)) {
        std::vector<Press> presses;
        if (character_ < 0) {
            character_ = is_up(input) ? 0 : count - 1;
        } else {
            presses.push_back({true, backspace});
            // Adding count - 1 steps back without going negative. Among the 12 number characters,
            // Down from index 0 gives 11, the minus, and Up from 11 gives 12 % 12 = 0, the '1'.
            character_ = (character_ + (is_up(input) ? 1 : count - 1)) % count;
        }
        presses.push_back({true, character_key(characters[static_cast<size_t>(character_)])});
        return presses;
    }
    // No event is needed, as the chosen character is already typed. Forgetting the index makes the
    // next Up or Down add a character instead of replacing this one.
    if (is_right(input) || input == P::kA) {
        character_ = -1;
        return {};
    }
    if (is_left(input) || input == P::kB) {
        // The character being chosen, or the one before it.
        character_ = -1;
        return {{true, backspace}};
    }
    if (input == P::kStart) {
        character_ = -1;
        return {{true, key(sdl_key::kReturn, 13)}};
    }
    return {};
}
