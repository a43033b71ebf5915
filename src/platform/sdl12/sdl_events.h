#pragma once

#include <SDL.h>

#include <optional>

#include "console/keyboard.h"
#include "host/host_event.h"

// SDL 1.2's events in the program's own vocabulary. SDL 1.2's key numbers
// are the program's key numbers, so a key goes through as it is, with the
// character SDL 1.2 gives it (Ctrl+Enter is 10); the event's own modifiers
// say whether Alt was held.
std::optional<HostEvent> translate_sdl_event(const SDL_Event& event);

// The key in the same place on a US keyboard as the key of this scan code
// (key: the layout's key number, the answer for keys that do not move), or
// kPlaceLeftOfZ.
int us_key_at(int scancode, int key);

// The window's focus and the lock keys, which SDL gives as state rather
// than as events.
HostEvent sdl_focus_state();
HostEvent sdl_lock_key_state();

// The modifiers held and the locks on at start-up.
KeyboardTakeOver sdl_keyboard_state();
