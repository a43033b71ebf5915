#pragma once

#include <cstdint>
#include <optional>

// Key repeat of the window: a key held for 500 ms goes down again every
// 30 ms until it is released, with the Unicode text of its press. The host
// repeats keys itself instead of through SDL_EnableKeyRepeat, because SDL 1.2
// compat with Unicode text on keeps repeating a key whose release came in the
// same batch of events as its press (a quick Enter then Left made the Left
// arrow repeat until the next key). Modifier and lock keys do not repeat.
// Host thread only.
class KeyRepeat {
  public:
    static constexpr uint32_t kDelay = 500;
    static constexpr uint32_t kInterval = 30;

    struct Repeat {
        int sdl_key = 0;
        uint32_t unicode = 0;
    };

    // Repeat on (the window has focus and is not minimised) or off; turning
    // it off forgets the held key, whose release may go to another window.
    void set_enabled(bool enabled);
    bool enabled() const { return enabled_; }

    void key_down(int sdl_key, uint32_t unicode, uint32_t now);
    void key_up(int sdl_key);
    // The next repeat due by now, if any; call until it gives none.
    std::optional<Repeat> due(uint32_t now);

  private:
    bool enabled_ = true;
    bool held_ = false;
    Repeat key_;
    uint32_t next_ = 0;
};
