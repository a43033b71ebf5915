#pragma once

#include <cstdint>
#include <vector>

#include "console/console.h"

// The program's key numbers, on every platform: SDL 1.2's numbering, which
// the keyboard translation is written in (a platform without SDL translates
// its own keys into these). Letters, digits and punctuation are their ASCII
// codes.
namespace sdl_key {
constexpr int kBackspace = 8;
constexpr int kTab = 9;
constexpr int kReturn = 13;
constexpr int kEscape = 27;
constexpr int kSpace = 32;
constexpr int kPause = 19;
constexpr int kDelete = 127;
constexpr int kKeypad0 = 256;
constexpr int kKeypad9 = 265;
constexpr int kKeypadPeriod = 266;
constexpr int kKeypadEnter = 271;
constexpr int kUp = 273;
constexpr int kDown = 274;
constexpr int kRight = 275;
constexpr int kLeft = 276;
constexpr int kInsert = 277;
constexpr int kHome = 278;
constexpr int kEnd = 279;
constexpr int kPageUp = 280;
constexpr int kPageDown = 281;
constexpr int kF1 = 282;
constexpr int kF10 = 291;
constexpr int kF11 = 292;
constexpr int kF12 = 293;
constexpr int kF15 = 296;
constexpr int kNumLock = 300;
constexpr int kCapsLock = 301;
constexpr int kScrollLock = 302;
constexpr int kRightShift = 303;
constexpr int kLeftShift = 304;
constexpr int kRightCtrl = 305;
constexpr int kLeftCtrl = 306;
constexpr int kRightAlt = 307;
constexpr int kLeftAlt = 308;
constexpr int kRightMeta = 309;
constexpr int kLeftMeta = 310;
constexpr int kLeftSuper = 311;
constexpr int kRightSuper = 312;
constexpr int kMode = 313;
constexpr int kCompose = 314;
constexpr int kPrint = 316;
constexpr int kSysReq = 317;
constexpr int kBreak = 318;
}  // namespace sdl_key

// Key codes: 0-255 characters, scan x 256 for keys without a character,
// 100000 + SDL key number for keypad, lock, modifier and other keys,
// 200000-200010 keypad keys with Num Lock off, and three states.
namespace key_code {
constexpr int32_t kSdlKeyBase = 100000;
constexpr int32_t kNumLock = kSdlKeyBase + sdl_key::kNumLock;
constexpr int32_t kCapsLock = kSdlKeyBase + sdl_key::kCapsLock;
constexpr int32_t kScrollLock = kSdlKeyBase + sdl_key::kScrollLock;
constexpr int32_t kRightShift = kSdlKeyBase + sdl_key::kRightShift;
constexpr int32_t kLeftShift = kSdlKeyBase + sdl_key::kLeftShift;
constexpr int32_t kRightCtrl = kSdlKeyBase + sdl_key::kRightCtrl;
constexpr int32_t kLeftCtrl = kSdlKeyBase + sdl_key::kLeftCtrl;
constexpr int32_t kRightAlt = kSdlKeyBase + sdl_key::kRightAlt;
constexpr int32_t kLeftAlt = kSdlKeyBase + sdl_key::kLeftAlt;
constexpr int32_t kSysReq = kSdlKeyBase + sdl_key::kSysReq;
constexpr int32_t kPause = kSdlKeyBase + sdl_key::kPause;
constexpr int32_t kBreak = kSdlKeyBase + sdl_key::kBreak;
constexpr int32_t kF15 = kSdlKeyBase + sdl_key::kF15;
constexpr int32_t kKeypadWithCharacter = kSdlKeyBase + sdl_key::kKeypad0;  // 100256-100271
constexpr int32_t kKeypadWithoutCharacter = 200000;                        // 200000-200010
constexpr int32_t kScrollLockState = 200011;
constexpr int32_t kInsertState = 200012;
constexpr int32_t kZero = 200013;  // key code 0 inside press_key and release_key
// The window's full-screen key, whatever the player has it on (Alt+Enter
// unless bound otherwise): it makes no KeyBuffer entry.
constexpr int32_t kFullScreen = 200014;
constexpr int32_t kInsert = 0x5200;
}  // namespace key_code

// Shift, Ctrl, Alt, AltGr, the Windows keys, Compose and the lock keys: the
// keys that change what the others do.
bool is_modifier_or_lock_key(int sdl_key);

// The modifier and lock state the host reads at start-up.
struct KeyboardTakeOver {
    bool scroll_lock_on = false;
    bool scroll_lock_down = false;
    bool left_shift = false;
    bool right_shift = false;
    bool left_ctrl = false;
    bool right_ctrl = false;
    bool left_alt = false;
    bool right_alt = false;
    bool caps_lock_on = false;
    bool num_lock_on = false;
};

// A key code in held_keys with the SDL key number that pressed it (0 for
// the lock states and keys pressed without a key event).
struct HeldKey {
    int32_t code;
    int sdl_key;
};

// The keyboard as the host thread sees it: turns SDL key events into key
// codes, keeps the keys held and the lock states, writes KeyBuffer entries
// and the keyboard flag bytes, and raises Break, Pause and full screen. Lives
// on the host thread; only KeyBuffer entries, key_pressed and the flags
// reach the program thread.
//
// What a key going down does is press_key's, in this order: Break ends the
// program; Pause holds it; while it is held, the next key ends the Pause and
// does nothing else; the full-screen key (key_code::kFullScreen, which the
// host presses for whatever the player has bound to it) changes the window;
// any other key makes its KeyBuffer entry, if its column has one.
class Keyboard {
  public:
    explicit Keyboard(Console& console);

    // SDL_KEYDOWN and SDL_KEYUP with the key number and the event's Unicode text.
    void key_down(int sdl_key, uint32_t unicode);
    void key_up(int sdl_key);
    // Once per event pass: follow the platform's Caps Lock and Num Lock.
    void lock_key_sync(bool caps_lock_on, bool num_lock_on);
    // Start-up: take over the modifiers held and the locks that are on.
    void take_over(const KeyboardTakeOver& state);

    void press_key(int32_t code);
    void release_key(int32_t code);
    // The full-screen key's one effect, for the refresh to take: press_key's
    // for the full-screen key, and the host's when a box keeps the key from
    // the game.
    void raise_full_screen();
    void press_character(uint32_t unicode);
    void release_character(uint32_t unicode);

    // What the Pause key does: the program thread holds at its next
    // checkpoint until the next key. paused() says whether that hold is on.
    void pause();
    bool paused() const;

    bool held(int32_t code) const;
    const std::vector<HeldKey>& held_keys() const { return held_keys_; }
    int alt_code_state() const { return alt_code_state_; }
    // Either Alt key is held, as the key events have told it.
    bool alt_held() const;

  private:
    bool shift_held() const;
    bool ctrl_held() const;
    bool alt_gr_held(bool from_character) const;
    void add_held(int32_t code);
    void remove_held(int32_t code);
    void flip_state(int32_t state_code);
    void refresh_keyboard_flags();
    void press_modifier(int sdl_key);
    void write_entry(int32_t code, bool from_character, bool insert_was_held,
                     bool scroll_lock_was_held);

    Console& console_;
    std::vector<HeldKey> held_keys_;
    int last_key_symbol_ = 0;
    bool from_character_ = false;
    bool syncing_lock_ = false;  // lock_key_sync is pressing a lock state
    // The SDL key of the key event that typed the character now being
    // pressed, to tell an AltGr character from Alt with a key.
    int character_key_ = 0;
    uint32_t character_ = 0;
    int alt_code_state_ = 0;  // 0 off, 1 Alt went down, 2 keypad digits seen
    uint64_t alt_code_value_ = 0;
};
