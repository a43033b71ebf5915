// The portable host: the console, keyboard, dialogs and refresh that every
// platform's loop drives, and the routing of its events.
#include "host/host.h"

#include <algorithm>

#include "console/checkpoint.h"
#include "console/host_duties.h"
#include "present/display_layout.h"

namespace {

// The bit of suspend_flags that the controls screen holds the program
// thread by (Pause has bit 0).
constexpr uint8_t kControlsHoldBit = 2;

// The event passes that refresh after a key: the game reads it within a
// pass of its own (10 ms in the fight) and draws its picture in the next, so
// two event passes (32 and 64 ms after the key) cover the time it takes.
constexpr int kRefreshSoonPasses = 2;

}  // namespace

Host::Host(Clock& clock, Bell* bell) : console_(clock, dialogs_, bell), keyboard_(console_) {}

Host::~Host() = default;

void Host::start(Window& window, Size desktop, DisplaySettings display,
                 const KeyboardTakeOver& keys) {
    dialogs_.set_host_thread(std::this_thread::get_id());
    keyboard_.take_over(keys);
    console_.keys.reset();
    console_.errors.on_critical = [this](const CriticalError& error) {
        end_on_critical_error(console_, error);
    };
    console_.screen.set_screen_mode(0, 0, 0, 0, 1);
    console_.screen.startup_page_flag = true;
    refresh_ = std::make_unique<DisplayRefresh>(console_, window, desktop, display);
}

void Host::run_program(const ProgramBody& body) {
    try {
        body(console_);
        // A body that comes to its end has nothing more to run: the program
        // ends as it does after end_program.
        console_.flags.exit_requested.store(1);
    } catch (const ProgramStopped&) {
    }
    console_.flags.threads_stopped.fetch_or(1);
}

void Host::begin_pass(uint32_t ticks) {
    update_tick_count(console_, ticks);
    if (dialogs_.take_new_request() && refresh_) {
        refresh_->set_overlay(&dialogs_);
    }
}

bool Host::program_ends() const {
    return console_.flags.exit_requested.load() != 0 || exit_code_ == kWindowFailed;
}

bool Host::refresh() {
    // An open dialog is shown even while the script has the automatic
    // refresh off.
    // The look chosen on the controls screen shows at once, under it.
    if (controls_.is_open()) {
        refresh_->set_look(controls_.look());
    }
    if (console_.flags.auto_display.load() != 0 || dialogs_.is_open()) {
        refresh_->refresh();
    }
    if (refresh_->failure()) {
        failure_message_ = *refresh_->failure();
        exit_code_ = kWindowFailed;
        return false;
    }
    return true;
}

bool Host::route(const HostEvent& event, uint32_t now) {
    switch (event.kind) {
        case HostEvent::Kind::kKeyDown: {
            const int place = event.place != 0 ? event.place : event.key;
            KeyAction action = key_action(bindings_, event.key, place, event.text, event.alt);
            if (controls_.is_open()) {
                // Full screen still works; every other key is the screen's.
                if (action.kind == KeyAction::Kind::kFullScreen) {
                    press(action, now);
                } else if (controls_.key_down(event.key, place)) {
                    close_controls(pad_held_);
                } else {
                    // Its lines changed: the page's own changes do not say so.
                    refresh_->invalidate();
                }
                break;
            }
            if (event.key == sdl_key::kF1 && !dialogs_.is_open()) {
                open_controls();
                break;
            }
            if (action.kind == KeyAction::Kind::kFullScreen && event.key == sdl_key::kReturn &&
                event.alt) {
                // Alt+Enter itself goes the keyboard's way, which knows
                // what Alt with Enter does during a pause.
                action = KeyAction{KeyAction::Kind::kKey, event.key, event.text, true};
            }
            std::erase_if(bound_keys_,
                          [&event](const auto& entry) { return entry.first == event.key; });
            if (action.kind != KeyAction::Kind::kKey || action.key != event.key) {
                bound_keys_.emplace_back(event.key,
                                         action.kind == KeyAction::Kind::kKey ? action.key : 0);
            }
            press(action, now);
            break;
        }
        case HostEvent::Kind::kKeyUp: {
            int key = event.key;
            auto bound =
                std::find_if(bound_keys_.begin(), bound_keys_.end(),
                             [&event](const auto& entry) { return entry.first == event.key; });
            if (bound != bound_keys_.end()) {
                key = bound->second;
                bound_keys_.erase(bound);
            }
            release(key);
            break;
        }
        case HostEvent::Kind::kClick:
            if (dialogs_.is_open()) {
                click(event.x, event.y);
            }
            break;
        case HostEvent::Kind::kResize:
            refresh_->resize(event.x, event.y);
            break;
        case HostEvent::Kind::kExpose:
            refresh_->expose();
            break;
        case HostEvent::Kind::kFocus:
            if (event.on != key_repeat_.enabled()) {
                key_repeat_.set_enabled(event.on);
            }
            break;
        case HostEvent::Kind::kLockKeys:
            keyboard_.lock_key_sync(event.caps_lock, event.num_lock);
            break;
        case HostEvent::Kind::kQuit:
            return false;
    }
    return true;
}

void Host::repeat_keys(uint32_t now) {
    while (std::optional<KeyRepeat::Repeat> repeat = key_repeat_.due(now)) {
        if (controls_.is_open()) {
            continue;  // a held key chooses one line, not every one
        }
        // Alt+Enter acts once per press: held, it does not flip the window
        // back and forth.
        if (!is_full_screen_key(repeat->sdl_key, keyboard_.alt_held())) {
            key_down(repeat->sdl_key, repeat->unicode, keyboard_.alt_held());
        }
    }
}

void Host::route_pad(const PadHeld& held, uint32_t now) {
    const PadHeld before = pad_held_;
    pad_held_ = held;
    // Back held opens the controls screen; let go sooner it is what it is
    // bound to (Pause), pressed as it is let go and released a pass later.
    const auto back = static_cast<size_t>(PadInput::kBack);
    PadHeld keys = held;
    keys[back] = false;
    if (held[back]) {
        if (!back_held_) {
            back_held_ = true;
            back_opened_controls_ = false;
            back_down_since_ = now;
        }
        if (!back_opened_controls_ && now - back_down_since_ >= kControlsHold &&
            !controls_.is_open() && !dialogs_.is_open()) {
            back_opened_controls_ = true;
            open_controls();
        }
    } else if (back_held_) {
        back_held_ = false;
        if (!back_opened_controls_ && !controls_.is_open()) {
            PadHeld tap = keys;
            tap[back] = true;
            press_pad_keys(tap, now);
        }
    }
    if (controls_.is_open()) {
        if (controls_.pad(held)) {
            close_controls(held);
        } else if (held != before) {
            // Its lines may have changed: the page's own changes do not say.
            refresh_->invalidate();
        }
        return;
    }
    press_pad_keys(keys, now);
}

void Host::press_pad_keys(const PadHeld& held, uint32_t now) {
    const InputContext context = console_.input_context.load(std::memory_order_relaxed);
    for (const HostEvent& event : pad_keys_.update(held, context, bindings_)) {
        if (event.kind != HostEvent::Kind::kKeyDown) {
            release(event.key);
        } else if (event.key == sdl_key::kReturn && event.alt) {
            press(KeyAction{KeyAction::Kind::kFullScreen}, now);
        } else if (event.key == sdl_key::kPrint) {
            press(KeyAction{KeyAction::Kind::kScreenshot}, now);
        } else {
            press(KeyAction{KeyAction::Kind::kKey, event.key, event.text, event.alt}, now);
        }
    }
}

void Host::open_controls() {
    if (controls_.is_open() || !refresh_) {
        return;
    }
    // The keys the pad holds come up; a key held on the keyboard repeats
    // no more.
    for (const HostEvent& event : pad_keys_.release_all()) {
        release(event.key);
    }
    const bool repeating = key_repeat_.enabled();
    key_repeat_.set_enabled(false);
    key_repeat_.set_enabled(repeating);
    controls_.open(bindings_);
    controls_.set_look(refresh_->look());
    controls_.pad(pad_held_);
    refresh_->set_overlay(&controls_);
    // Held at its next checkpoint, as Pause holds it.
    console_.flags.suspend_flags.fetch_or(kControlsHoldBit);
    console_.flags.check_pending.store(1);
}

void Host::close_controls(const PadHeld& pad_held) {
    console_.flags.suspend_flags.fetch_and(static_cast<uint8_t>(~kControlsHoldBit));
    refresh_->set_overlay(dialogs_.is_open() ? static_cast<const Overlay*>(&dialogs_) : nullptr);
    // The look chosen there, also when it closed before a refresh showed it.
    refresh_->set_look(controls_.look());
    // The button that closed it presses nothing in the game.
    pad_keys_.absorb(pad_held);
    if (controls_.changed()) {
        bindings_ = controls_.bindings();
        if (on_bindings_changed) {
            on_bindings_changed(bindings_);
        }
    }
}

void Host::press(const KeyAction& action, uint32_t now) {
    switch (action.kind) {
        case KeyAction::Kind::kNothing:
            return;
        case KeyAction::Kind::kScreenshot:
            // Print Screen never reaches the game: it saves the page.
            if (on_screenshot) {
                on_screenshot();
            }
            return;
        case KeyAction::Kind::kFullScreen:
            // Under the dialog too: it changes the window, never answers.
            console_.flags.full_screen_presses.fetch_add(1);
            return;
        case KeyAction::Kind::kKey:
            key_repeat_.key_down(action.key, action.text, now);
            key_down(action.key, action.text, action.alt);
            refresh_soon_passes_ = kRefreshSoonPasses;
            return;
    }
}

bool Host::take_refresh_soon() {
    if (refresh_soon_passes_ == 0) {
        return false;
    }
    --refresh_soon_passes_;
    return true;
}

void Host::release(int key) {
    if (key == 0 || key == sdl_key::kPrint) {
        return;
    }
    key_repeat_.key_up(key);
    // Releases reach the keyboard even while a dialog is open, so that a
    // key held when it opened does not stay held.
    keyboard_.key_up(key);
}

void Host::order_stop() {
    ::order_stop(console_.flags);
    // A dialog still open is answered No, so that the program thread can
    // reach its stop.
    dialogs_.close_all();
}

void Host::key_down(int key, uint32_t text, bool alt) {
    if (!dialogs_.is_open()) {
        keyboard_.key_down(key, text);
        return;
    }
    // While a dialog is open its keys answer it and reach no KeyBuffer. Alt
    // is the key event's own: an Alt released later in the same batch of
    // events does not make a quick Alt+Enter look like a plain Enter, which
    // would answer Yes. Alt+Enter answers nothing; it still changes the
    // window, as it does under the page.
    if (is_full_screen_key(key, alt)) {
        console_.flags.full_screen_presses.fetch_add(1);
        return;
    }
    if (dialogs_.handle_key(key, text, alt)) {
        refresh_->set_overlay(nullptr);
    }
}

void Host::click(int x, int y) {
    // The dialog is drawn over the page, scaled with it: the click goes back
    // to page pixels.
    std::optional<Point> point = refresh_->page_point(x, y);
    Size page = refresh_->page_size();
    if (point && dialogs_.handle_click(point->x, point->y, page.width, page.height)) {
        refresh_->set_overlay(nullptr);
    }
}
