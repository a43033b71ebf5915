// Key repeat of the window's keys.
#include "host/key_repeat.h"

#include "console/keyboard.h"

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
