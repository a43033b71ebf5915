// The translation of SDL 1.2's events and keyboard state into HostEvent.
#include "platform/sdl12/sdl_events.h"

#include <string_view>

namespace {

// The keys whose character depends on the layout, by their place: SDL 1.2
// over SDL 2 gives the X server's key code (the kernel's + 8) as the
// scan code, the same on every layout, and these are the US keys there.
// Keys without a character (arrows, Enter, F keys) are the same key on
// every layout and have no entry.
using std::string_view_literals::operator""sv;
constexpr int kFirstPlace = 10;
constexpr std::string_view kUsKeysFromPlace10 =
    "1234567890-=\b\tqwertyuiop[]\r\0asdfghjkl;'`\0\\zxcvbnm,./"sv;
// The key left of Z on a European keyboard.
constexpr int kLeftOfZScancode = 94;

// sdl12-compat gives Ctrl with Enter and with Tab their plain characters;
// the keyboard's rules have them as SDL 1.2 gave them, Ctrl+Enter as 10 (the
// line feed, which typed input ignores) and Ctrl+Tab with none (so that
// neither reads as Ctrl+M or Ctrl+I, a typed Enter or Tab).
uint32_t text_of(const SDL_keysym& key) {
    const bool ctrl_alone = (key.mod & KMOD_CTRL) != 0 && (key.mod & KMOD_ALT) == 0;
    if (ctrl_alone && key.sym == SDLK_RETURN && key.unicode == 13) {
        return 10;
    }
    if (ctrl_alone && key.sym == SDLK_TAB && key.unicode == 9) {
        return 0;
    }
    return key.unicode;
}

}  // namespace

int us_key_at(int scancode, int key) {
    if (scancode == kLeftOfZScancode) {
        return kPlaceLeftOfZ;
    }
    const int offset = scancode - kFirstPlace;
    if (offset < 0 || offset >= static_cast<int>(kUsKeysFromPlace10.size())) {
        return key;
    }
    const char place = kUsKeysFromPlace10[static_cast<size_t>(offset)];
    // Only keys that type a character move with the layout.
    if (place == '\0' || place == '\b' || place == '\t' || place == '\r') {
        return key;
    }
    return static_cast<unsigned char>(place);
}

std::optional<HostEvent> translate_sdl_event(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN:
            return HostEvent::key_down(event.key.keysym.sym, text_of(event.key.keysym),
                                       (event.key.keysym.mod & KMOD_ALT) != 0,
                                       us_key_at(event.key.keysym.scancode, event.key.keysym.sym));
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
