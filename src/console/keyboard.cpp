// The keyboard of the host thread: key events to key codes, the held keys,
// the lock states and the KeyBuffer's entries.
#include "console/keyboard.h"

#include <algorithm>

#include "console/atomic_byte.h"
#include "console/code_page_437.h"
#include "console/key_table.h"

namespace {

// The bit of suspend_flags that Pause holds the program thread by.
constexpr uint8_t kPauseHoldBit = 1;

// Relies on SDL numbering the keypad keys in one run from 0 to Enter.
bool is_keypad(int sdl_key) {
    return sdl_key >= sdl_key::kKeypad0 && sdl_key <= sdl_key::kKeypadEnter;
}

bool is_alt_key(int sdl_key) {
    return sdl_key == sdl_key::kLeftAlt || sdl_key == sdl_key::kRightAlt;
}

// Ctrl with these (Unicode, SDL key) pairs presses the key's own code.
struct CtrlPair {
    // Both the character and the key must match, since Esc and Ctrl+[ both arrive as character 27.
    uint32_t unicode;
    int sdl_key;
    int32_t code;
};

// Ctrl+6 arrives as character 30 with key 54. Pressing code 54 finds the row of '6', whose Ctrl
// column gives 30 with the key's scan code; code 30 itself has no row and would give scan 0.
constexpr CtrlPair kCtrlPairs[] = {
    {127, 8, 8},  {10, 13, 13}, {27, 27, 27}, {32, 32, 32},
    {30, 54, 54}, {27, 91, 91}, {28, 92, 92}, {29, 93, 93},
};

// Codes of keys without a character, for the SDL keys that have one.
int32_t navigation_code(int sdl_key) {
    // Each code is the scan code times 256, which write_entry divides again to find the row. 0
    // means that the key is not one of these.
    switch (sdl_key) {
        case sdl_key::kHome:
            return 0x4700;
        case sdl_key::kUp:
            return 0x4800;
        case sdl_key::kPageUp:
            return 0x4900;
        case sdl_key::kLeft:
            return 0x4B00;
        case sdl_key::kRight:
            return 0x4D00;
        case sdl_key::kEnd:
            return 0x4F00;
        case sdl_key::kDown:
            return 0x5000;
        case sdl_key::kPageDown:
            return 0x5100;
        case sdl_key::kInsert:
            return 0x5200;
        case sdl_key::kDelete:
            return 0x5300;
        default:
            return 0;
    }
}

void store_byte(LowMemory& memory, size_t address, uint8_t value) {
    // The program thread may look at LowMemory while the host writes it.
    AtomicByte(memory[address]).store(value, std::memory_order_relaxed);
}

uint8_t bit(bool on, int position) {
    return static_cast<uint8_t>(on ? 1u << position : 0u);
}

}  // namespace

bool is_modifier_or_lock_key(int sdl_key) {
    switch (sdl_key) {
        case sdl_key::kNumLock:
        case sdl_key::kCapsLock:
        case sdl_key::kScrollLock:
        case sdl_key::kRightShift:
        case sdl_key::kLeftShift:
        case sdl_key::kRightCtrl:
        case sdl_key::kLeftCtrl:
        case sdl_key::kRightAlt:
        case sdl_key::kLeftAlt:
        case sdl_key::kRightMeta:
        case sdl_key::kLeftMeta:
        case sdl_key::kLeftSuper:
        case sdl_key::kRightSuper:
        case sdl_key::kMode:
        case sdl_key::kCompose:
            return true;
        default:
            return false;
    }
}

Keyboard::Keyboard(Console& console) : console_(console) {}

// The list holds more than keys that are down: a lock or insert state that is on is kept in it as
// a code of its own.
bool Keyboard::held(int32_t code) const {
    return std::any_of(held_keys_.begin(), held_keys_.end(),
                       [code](const HeldKey& key) { return key.code == code; });
}

bool Keyboard::shift_held() const {
    return held(key_code::kLeftShift) || held(key_code::kRightShift);
}
bool Keyboard::ctrl_held() const {
    return held(key_code::kLeftCtrl) || held(key_code::kRightCtrl);
}
bool Keyboard::alt_held() const {
    return held(key_code::kLeftAlt) || held(key_code::kRightAlt);
}

// Tells whether the character being pressed was typed with AltGr, in which case write_entry takes
// the plain column instead of the Alt one. Left Alt or right Ctrl rules it out, as does a press
// that did not come from a character.
bool Keyboard::alt_gr_held(bool from_character) const {
    if (!from_character || held(key_code::kLeftAlt) || held(key_code::kRightCtrl) ||
        !held(key_code::kRightAlt)) {
        return false;
    }
    // AltGr arrives as left Ctrl with right Alt on some systems ...
    if (held(key_code::kLeftCtrl)) {
        return true;
    }
    // ... and as right Alt alone on X11. There, right Alt with a key that
    // types its own letter is Alt with that key; a different character is
    // the key's AltGr character.
    const bool own_letter = static_cast<int>(character_) == character_key_ ||
                            (character_key_ >= 'a' && character_key_ <= 'z' &&
                             static_cast<int>(character_) == character_key_ - 32);
    // Key 'q' (113) that types '@' (64) counts as AltGr; the same key typing 'q' or 'Q' (113 - 32
    // = 81) is Alt with Q. Without a known key the answer is no.
    return character_key_ != 0 && !own_letter;
}

// Stores the code with the SDL key that made it, so that key_up can find it again. A repeated
// press adds nothing, so one release is enough. The symbol is used up either way and cannot stick
// to a later code.
void Keyboard::add_held(int32_t code) {
    if (!held(code)) {
        held_keys_.push_back({code, last_key_symbol_});
    }
    last_key_symbol_ = 0;
}

// A code that is not held is ignored.
void Keyboard::remove_held(int32_t code) {
    auto found = std::find_if(held_keys_.begin(), held_keys_.end(),
                              [code](const HeldKey& key) { return key.code == code; });
    if (found != held_keys_.end()) {
        held_keys_.erase(found);
    }
}

// Switches a state that has no key of its own: on means that its code is in the held list.
void Keyboard::flip_state(int32_t state_code) {
    if (held(state_code)) {
        remove_held(state_code);
    } else {
        // The state is stored with symbol 0, because key_up looks codes up by SDL key and would
        // otherwise switch the state off when the key is released. The symbol is put back
        // afterwards.
        const int symbol = last_key_symbol_;
        last_key_symbol_ = 0;
        add_held(state_code);
        last_key_symbol_ = symbol;
    }
}

void Keyboard::refresh_keyboard_flags() {
    // The first byte joins left and right Ctrl, and left and right Alt; the other two tell them
    // apart. With left Ctrl alone held the bytes are 4, 1 and 16.
    const uint8_t flags1 = bit(held(key_code::kRightShift), 0) |
                           bit(held(key_code::kLeftShift), 1) | bit(ctrl_held(), 2) |
                           bit(alt_held(), 3) | bit(held(key_code::kScrollLockState), 4) |
                           bit(held(key_code::kNumLock), 5) | bit(held(key_code::kCapsLock), 6) |
                           bit(held(key_code::kInsertState), 7);
    const uint8_t flags2 = bit(held(key_code::kLeftCtrl), 0) | bit(held(key_code::kLeftAlt), 1) |
                           bit(held(key_code::kSysReq), 2) | bit(held(key_code::kPause), 3) |
                           bit(held(key_code::kScrollLock), 4) | bit(held(key_code::kInsert), 7);
    const uint8_t flags3 =
        bit(held(key_code::kRightCtrl), 0) | bit(held(key_code::kRightAlt), 1) | bit(true, 4);
    store_byte(console_.memory, LowMemory::kKeyboardFlags1, flags1);
    store_byte(console_.memory, LowMemory::kKeyboardFlags2, flags2);
    store_byte(console_.memory, LowMemory::kKeyboardFlags3, flags3);
}

// Finds the key code for a press. With a character, the character decides, except for keypad keys
// and some Ctrl combinations; without one, the SDL key decides. Each path ends in press_key or
// drops the key.
void Keyboard::key_down(int sdl_key, uint32_t unicode) {
    // Alt with keypad digits: a fresh Alt starts a code, keypad digits add
    // to it, any other key abandons it.
    if (is_alt_key(sdl_key) && !alt_held()) {
        // 0 means no Alt code, 1 that Alt is down without digits yet, 2 that digits have come.
        alt_code_state_ = 1;
        alt_code_value_ = 0;
    }
    if (alt_code_state_ != 0) {
        if (sdl_key >= sdl_key::kKeypad0 && sdl_key <= sdl_key::kKeypad9) {
            alt_code_state_ = 2;
            // Digits 6 and 5 make 65. A long run of digits wraps at 2^64, which leaves the
            // remainder by 256 that key_up takes unchanged. The digit is still pressed below, but
            // its Alt column is 0 and enters nothing.
            alt_code_value_ =
                alt_code_value_ * 10 + static_cast<uint64_t>(sdl_key - sdl_key::kKeypad0);
        } else if (!is_alt_key(sdl_key)) {
            alt_code_state_ = 0;
        }
    }
    // The Break key is Ctrl+Pause, and SDL 1.2 over SDL 2 reports it as the
    // Pause key with Ctrl held: it never sends SDLK_BREAK.
    if (sdl_key == sdl_key::kPause && ctrl_held()) {
        sdl_key = sdl_key::kBreak;
    }
    // Kept for add_held, which ties the next code pressed to this SDL key.
    last_key_symbol_ = sdl_key;

    if (unicode == 127 && sdl_key == sdl_key::kBackspace) {
        unicode = 8;
    } else if (unicode == 127 && sdl_key == sdl_key::kDelete) {
        // Delete is handled as a key without a character, so it reaches navigation_code below.
        unicode = 0;
    }

    if (unicode != 0) {
        // Goes by the key and not the character, so a keypad 7 gets its keypad row and not that of
        // the '7' in the top row.
        if (is_keypad(sdl_key)) {
            press_key(sdl_key + key_code::kSdlKeyBase);
            return;
        }
        if (ctrl_held()) {
            for (const CtrlPair& pair : kCtrlPairs) {
                if (pair.unicode == unicode && pair.sdl_key == sdl_key) {
                    press_key(pair.code);
                    return;
                }
            }
            // Ctrl with a letter arrives as 1 to 26 and is turned back into the letter: 3 becomes
            // 99, 'c', or 67, 'C', when just one of Caps Lock and Shift is on. The letter's Ctrl
            // column then gives 3 again, now with its scan code.
            if (unicode >= 1 && unicode <= 26) {
                const bool capital = (held(key_code::kCapsLock) + shift_held()) % 2 == 1;
                press_key(static_cast<int32_t>(unicode) + (capital ? 64 : 96));
                return;
            }
        }
        // Set for the length of this press only; alt_gr_held compares it with the character.
        character_key_ = sdl_key;
        press_character(unicode);
        character_key_ = 0;
        // A character without an SDL key can't be found by key_up, so it is released at once and
        // does not stay held.
        if (sdl_key == 0) {
            release_character(unicode);
        }
        return;
    }

    if (sdl_key == 0) {
        return;
    }
    // A keypad digit or point without a character gets a code range of its own, for which
    // write_entry leaves the Num Lock columns out.
    if (sdl_key >= sdl_key::kKeypad0 && sdl_key <= sdl_key::kKeypadPeriod) {
        press_key(key_code::kKeypadWithoutCharacter + sdl_key - sdl_key::kKeypad0);
    } else if (is_keypad(sdl_key)) {
        press_key(sdl_key + key_code::kSdlKeyBase);
    } else if (sdl_key >= sdl_key::kF1 && sdl_key <= sdl_key::kF10) {
        // SDL numbers F1 as 282, so 282 - 223 = 59 = 0x3B, its scan code. F11 is 292 and gives 133
        // = 0x85, its table row.
        press_key((sdl_key - 223) * 256);
    } else if (sdl_key == sdl_key::kF11 || sdl_key == sdl_key::kF12) {
        press_key((sdl_key - 159) * 256);
    } else if (int32_t code = navigation_code(sdl_key); code != 0) {
        press_key(code);
    } else if (ctrl_held() && ((sdl_key >= 32 && sdl_key <= 96) || sdl_key == 8 || sdl_key == 9 ||
                               sdl_key == 13 || sdl_key == 27)) {
        // The character row's Ctrl column supplies the entry: Ctrl+2 gives (0, 3).
        press_key(sdl_key);
    } else if (sdl_key >= 'a' && sdl_key <= 'z') {
        // A letter that came without its character, as with Alt held.
        const bool capital = (held(key_code::kCapsLock) + shift_held()) % 2 == 1;
        press_key(capital ? sdl_key - 32 : sdl_key);
    } else if (sdl_key >= 32 && sdl_key <= 127) {
        // A printable key that reaches this point presses nothing. The symbol is cleared so that
        // the next code is not tied to this key.
        last_key_symbol_ = 0;
    } else {
        // Modifiers, locks and other keys that the tests above did not take.
        press_key(sdl_key + key_code::kSdlKeyBase);
    }
}

// Looks the code up by SDL key, since the code depends on what was held at the press: 'A' pressed
// with Shift must be released as 'A' even when Shift went up first.
void Keyboard::key_up(int sdl_key) {
    bool press_alt_code = false;
    int32_t alt_code = 0;
    if (alt_code_state_ != 0 && is_alt_key(sdl_key)) {
        if (alt_code_state_ == 2) {
            press_alt_code = true;
            // Only the low byte counts: 321 gives 65.
            alt_code = static_cast<int32_t>(alt_code_value_ % 256);
        }
        alt_code_state_ = 0;
    }
    // The held list decides, because Ctrl may already be up by now.
    if (sdl_key == sdl_key::kPause && held(key_code::kBreak)) {
        sdl_key = sdl_key::kBreak;  // the release of a Ctrl+Pause
    }
    if (sdl_key != 0) {
        auto found = std::find_if(held_keys_.begin(), held_keys_.end(),
                                  [sdl_key](const HeldKey& key) { return key.sdl_key == sdl_key; });
        if (found != held_keys_.end()) {
            release_key(found->code);
        }
    }
    // Comes after the release of Alt, so that, with no other modifier held, the plain column is
    // used and 65 enters 'A' with scan 0x1E.
    if (press_alt_code) {
        press_key(alt_code);
        release_key(alt_code);
    }
}

void Keyboard::lock_key_sync(bool caps_lock_on, bool num_lock_on) {
    // Scroll Lock is not reported by the platform: its state follows the key.
    struct Lock {
        bool on;
        int32_t code;
        int sdl_key;
    };
    for (const Lock& lock : {Lock{caps_lock_on, key_code::kCapsLock, sdl_key::kCapsLock},
                             Lock{num_lock_on, key_code::kNumLock, sdl_key::kNumLock}}) {
        // For these two codes, held means that the lock is on. Nothing happens while both sides
        // agree, so repeated calls do no harm.
        if (lock.on != held(lock.code)) {
            // Ties the code to the lock's SDL key, so that key_up can find it.
            last_key_symbol_ = lock.sdl_key;
            if (held(lock.code)) {
                release_key(lock.code);
            } else {
                // Keeps press_key from taking this press for the key that ends a pause.
                syncing_lock_ = true;
                press_key(lock.code);
                syncing_lock_ = false;
            }
            refresh_keyboard_flags();
        }
    }
}

// Presses a key that was already down or on, with its symbol, so that its later key_up releases it
// as usual.
void Keyboard::press_modifier(int key) {
    last_key_symbol_ = key;
    press_key(key + key_code::kSdlKeyBase);
}

void Keyboard::take_over(const KeyboardTakeOver& state) {
    if (state.scroll_lock_on) {
        flip_state(key_code::kScrollLockState);
    }
    // Scroll Lock has to come before the Ctrl keys: pressed while Ctrl is held, it would ask the
    // program to end.
    const std::pair<bool, int> keys[] = {
        {state.scroll_lock_down, sdl_key::kScrollLock}, {state.left_shift, sdl_key::kLeftShift},
        {state.right_shift, sdl_key::kRightShift},      {state.left_ctrl, sdl_key::kLeftCtrl},
        {state.right_ctrl, sdl_key::kRightCtrl},        {state.left_alt, sdl_key::kLeftAlt},
        {state.right_alt, sdl_key::kRightAlt},          {state.caps_lock_on, sdl_key::kCapsLock},
        {state.num_lock_on, sdl_key::kNumLock},
    };
    for (const auto& [down, key] : keys) {
        if (down) {
            press_modifier(key);
        }
    }
    refresh_keyboard_flags();
}

void Keyboard::press_character(uint32_t unicode) {
    // The character is kept just for this press, where alt_gr_held reads it.
    character_ = unicode;
    from_character_ = true;
    press_key(character_key_code(unicode));
    character_ = 0;
}

void Keyboard::release_character(uint32_t unicode) {
    // Uses the same mapping as press_character, so that it names the code that was added.
    release_key(character_key_code(unicode));
}

void Keyboard::press_key(int32_t code) {
    const bool from_character = from_character_;
    from_character_ = false;
    if (code == 0) {
        code = key_code::kZero;
    }
    const bool insert_was_held = code == key_code::kInsert && held(key_code::kInsert);
    const bool scroll_lock_was_held = code == key_code::kScrollLock && held(key_code::kScrollLock);
    add_held(code);

    ConsoleFlags& flags = console_.flags;
    if (code == key_code::kBreak ||
        ((code == key_code::kScrollLock || code == key_code::kF15) && ctrl_held())) {
        flags.exit_requested.store(1);
    } else if (code == key_code::kPause || (code == key_code::kNumLock && ctrl_held())) {
        pause();
    } else if (paused() && !syncing_lock_) {
        // The key that ends a pause does nothing else. A lock state brought
        // in line with the platform is no key: Ctrl+Num Lock toggles Num Lock
        // on X11, and its sync must not end the pause it has just begun.
        flags.suspend_flags.fetch_and(static_cast<uint8_t>(~kPauseHoldBit));
    } else if (code == key_code::kFullScreen) {
        raise_full_screen();
    } else {
        write_entry(code, from_character, insert_was_held, scroll_lock_was_held);
    }
    // The flag bytes mirror held_keys, which every press may change.
    refresh_keyboard_flags();
    console_.key_pressed.store(1);
}

void Keyboard::raise_full_screen() {
    console_.flags.full_screen_presses.fetch_add(1);
}

void Keyboard::pause() {
    console_.flags.suspend_flags.fetch_or(kPauseHoldBit);
    console_.flags.check_pending.store(1);
}

bool Keyboard::paused() const {
    return (console_.flags.suspend_flags.load() & kPauseHoldBit) != 0;
}

void Keyboard::write_entry(int32_t code, bool from_character, bool insert_was_held,
                           bool scroll_lock_was_held) {
    if (code == key_code::kZero) {
        code = 0;
    }
    // Read after add_held, so a modifier that is being pressed counts as held.
    const KeyModifiers modifiers{shift_held(), ctrl_held(), alt_held()};
    std::optional<KeyEntry> entry;
    if (code >= 0 && code <= 255) {
        entry = character_key_entry(code, modifiers, alt_gr_held(from_character));
    } else if (code >= key_code::kKeypadWithCharacter &&
               code <= key_code::kKeypadWithCharacter + 15) {
        const int keypad = code - key_code::kKeypadWithCharacter;
        // The last argument is true for key numbers 0 to 10, the digits and the point. Keypad 7
        // takes row 512 + 7 = 519 and gives '7', or the extended code 0x47 with Shift.
        entry = row_key_entry(kKeypadRows + keypad, static_cast<uint8_t>(code / 256), modifiers,
                              keypad <= sdl_key::kKeypadPeriod - sdl_key::kKeypad0);
    } else if (code >= key_code::kKeypadWithoutCharacter &&
               code <= key_code::kKeypadWithoutCharacter + 10) {
        // The same rows without the Num Lock columns: keypad 7 gives the extended code 0x47, and
        // '7' with Shift.
        entry = row_key_entry(kKeypadRows + code - key_code::kKeypadWithoutCharacter,
                              static_cast<uint8_t>(code / 256), modifiers, false);
    } else if (code > 0xFFFF || code < 0) {
        // Lock, modifier and other keys without an entry.
        if (code == key_code::kScrollLock && !scroll_lock_was_held && !modifiers.ctrl) {
            flip_state(key_code::kScrollLockState);
        }
        return;
    } else {
        // F1, code 0x3B00, takes row 256 + 59 = 315.
        const int row = kScanRows + code / 256;
        // Only a fresh Insert without modifiers toggles the insert state; its entry is written in
        // either case.
        if (code == key_code::kInsert && !insert_was_held && !modifiers.shift && !modifiers.ctrl &&
            !modifiers.alt) {
            flip_state(key_code::kInsertState);
        }
        entry = row_key_entry(row, static_cast<uint8_t>(code / 256), modifiers, false);
    }
    if (entry) {
        // A full ring drops the new key.
        console_.keys.push(entry->character, entry->scan);
    }
}

// Takes the code out of the held list and brings the flag bytes in line. Scroll Lock and insert
// states have codes of their own, so they stay on when their key goes up.
void Keyboard::release_key(int32_t code) {
    if (code == 0) {
        code = key_code::kZero;
    }
    remove_held(code);
    refresh_keyboard_flags();
}
