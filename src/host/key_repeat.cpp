// Key repeat of the window's keys.
#include "host/key_repeat.h"

#include "console/keyboard.h"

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

void KeyRepeat::set_enabled(bool enabled) {
    enabled_ = enabled;
    if (!enabled) {
        held_ = false;
    }
}

void KeyRepeat::key_down(int sdl_key, uint32_t unicode, uint32_t now) {
    if (!enabled_ || is_modifier_or_lock_key(sdl_key)) {
        return;  // a held modifier keeps the key before it repeating
    }
    held_ = true;
    key_ = {sdl_key, unicode};
    next_ = now + kDelay;
}

void KeyRepeat::key_up(int sdl_key) {
    if (held_ && sdl_key == key_.sdl_key) {
        held_ = false;
    }
}

std::optional<KeyRepeat::Repeat> KeyRepeat::due(uint32_t now) {
    // Signed difference: the tick count may wrap.
    if (!enabled_ || !held_ || static_cast<int32_t>(now - next_) < 0) {
        return std::nullopt;
    }
    next_ += kInterval;
    // After a stall the repeats go on from now instead of coming in a burst.
    if (static_cast<int32_t>(now - next_) >= static_cast<int32_t>(kInterval)) {
        next_ = now + kInterval;
    }
    return key_;
}
