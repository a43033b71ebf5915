// The translation of SDL 1.2's events and keyboard state into HostEvent.
#include "platform/sdl12/sdl_events.h"

std::optional<HostEvent> translate_sdl_event(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN:
            return HostEvent::key_down(event.key.keysym.sym, event.key.keysym.unicode,
                                       (event.key.keysym.mod & KMOD_ALT) != 0);
        case SDL_KEYUP:
            return HostEvent::key_up(event.key.keysym.sym);
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button == SDL_BUTTON_LEFT) {
                return HostEvent::click(event.button.x, event.button.y);
            }
            return std::nullopt;
        case SDL_VIDEORESIZE:
            return HostEvent::resize(event.resize.w, event.resize.h);
        case SDL_VIDEOEXPOSE:
            return HostEvent::expose();
        case SDL_QUIT:
            return HostEvent::quit();
        default:
            return std::nullopt;
    }
}

HostEvent sdl_focus_state() {
    Uint8 app = SDL_GetAppState();
    return HostEvent::focus((app & SDL_APPINPUTFOCUS) != 0 && (app & SDL_APPACTIVE) != 0);
}

HostEvent sdl_lock_key_state() {
    SDLMod mod = SDL_GetModState();
    return HostEvent::lock_keys((mod & KMOD_CAPS) != 0, (mod & KMOD_NUM) != 0);
}

KeyboardTakeOver sdl_keyboard_state() {
    SDLMod mod = SDL_GetModState();
    KeyboardTakeOver state{};
    // SDL does not report Scroll Lock; its state follows the key alone.
    state.scroll_lock_on = false;
    state.scroll_lock_down = false;
    state.left_shift = (mod & KMOD_LSHIFT) != 0;
    state.right_shift = (mod & KMOD_RSHIFT) != 0;
    state.left_ctrl = (mod & KMOD_LCTRL) != 0;
    state.right_ctrl = (mod & KMOD_RCTRL) != 0;
    state.left_alt = (mod & KMOD_LALT) != 0;
    state.right_alt = (mod & KMOD_RALT) != 0;
    state.caps_lock_on = (mod & KMOD_CAPS) != 0;
    state.num_lock_on = (mod & KMOD_NUM) != 0;
    return state;
}
