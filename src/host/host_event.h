#pragma once

#include <cstdint>

// The key left of Z on a European (ISO) keyboard, which a US keyboard lacks:
// a place of its own for the bindings, beyond the program's key numbers.
constexpr int kPlaceLeftOfZ = 1000;

// What a platform hands the program, one value for every device: the
// platform translates its own events into these and the host routes them
// (Host::route), so that a new device or a new platform is a translation
// and nothing more.
struct HostEvent {
    enum class Kind {
        kKeyDown,   // key, text, alt
        kKeyUp,     // key
        kClick,     // x, y: a left click at a window (surface) point
        kResize,    // width, height: the player resized the window
        kExpose,    // the window was uncovered
        kFocus,     // on: the window has the keyboard and is not minimised
        kLockKeys,  // caps_lock, num_lock: the platform's lock states
        kQuit,      // the window was closed
    };

    Kind kind = Kind::kQuit;
    // The program's key number (console/keyboard.h's numbering).
    int key = 0;
    // The character the key types on the player's layout (Unicode), 0 for
    // none.
    uint32_t text = 0;
    // Alt was held when the key went down, as the key event itself says.
    bool alt = false;
    // The key in the same place on a US keyboard, which bindings go by (0:
    // the platform cannot tell, the key itself).
    int place = 0;
    int x = 0;
    int y = 0;
    bool on = false;
    bool caps_lock = false;
    bool num_lock = false;

    static HostEvent key_down(int key, uint32_t text, bool alt, int place = 0) {
        HostEvent event{Kind::kKeyDown};
        event.key = key;
        event.text = text;
        event.alt = alt;
        event.place = place;
        return event;
    }
    static HostEvent key_up(int key) {
        HostEvent event{Kind::kKeyUp};
        event.key = key;
        return event;
    }
    static HostEvent click(int x, int y) {
        HostEvent event{Kind::kClick};
        event.x = x;
        event.y = y;
        return event;
    }
    static HostEvent resize(int width, int height) {
        HostEvent event{Kind::kResize};
        event.x = width;
        event.y = height;
        return event;
    }
    static HostEvent expose() { return HostEvent{Kind::kExpose}; }
    static HostEvent focus(bool on) {
        HostEvent event{Kind::kFocus};
        event.on = on;
        return event;
    }
    static HostEvent lock_keys(bool caps_lock, bool num_lock) {
        HostEvent event{Kind::kLockKeys};
        event.caps_lock = caps_lock;
        event.num_lock = num_lock;
        return event;
    }
    static HostEvent quit() { return HostEvent{Kind::kQuit}; }
};
