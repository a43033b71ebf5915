// The portable host: the pass that every platform's loop calls, and the path
// of every key from a platform's event to the game.
#include "host/host.h"

#include <algorithm>

#include "console/checkpoint.h"
#include "console/host_duties.h"

namespace {

// The bit of suspend_flags that the controls screen holds the program
// thread by (Pause has bit 0).
constexpr uint8_t kControlsHoldBit = 2;

// The event passes that refresh after a key: the game reads it within a
// pass of its own (10 ms in the fight) and draws its picture in the next, so
// two event passes (32 and 64 ms after the key) cover the time it takes.
constexpr int kRefreshSoonPasses = 2;

bool is_typing(InputContext context) {
    return context == InputContext::kTypingNumber || context == InputContext::kTypingText;
}

// A count per key number: the holders of each key held down.
int& count_of(std::vector<std::pair<int, int>>& counts, int key) {
    auto found = std::find_if(counts.begin(), counts.end(),
                              [key](const auto& entry) { return entry.first == key; });
    if (found == counts.end()) {
        counts.emplace_back(key, 0);
        return counts.back().second;
    }
    return found->second;
}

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

bool Host::pass(HostPlatform& platform) {
    const uint32_t now = console_.clock.ticks();
    if (dialogs_.take_new_request() && refresh_) {
        refresh_->set_overlay(&dialogs_);
    }
    if (begin_host_pass(console_, now)) {
        return false;
    }
    odd_pass_ = !odd_pass_;
    if (odd_pass_) {
        return refresh();
    }
    // Asked before the events of this pass: a key routed now has had no
    // time to change the picture yet.
    const bool refresh_too = refresh_soon_passes_ > 0;
    if (refresh_too) {
        --refresh_soon_passes_;
    }
    return event_work(platform, now) && (!refresh_too || refresh());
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

bool Host::event_work(HostPlatform& platform, uint32_t now) {
    while (std::optional<HostEvent> event = platform.next_event()) {
        if (!route(*event, now)) {
            return false;
        }
    }
    route_pad(platform.pads(now), now);
    repeat_keys(now);
    return true;
}

bool Host::route(const HostEvent& event, uint32_t now) {
    switch (event.kind) {
        case HostEvent::Kind::kKeyDown:
            key_down(event, now);
            break;
        case HostEvent::Kind::kKeyUp:
            key_up(event.key);
            break;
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

bool Host::typing() const {
    return is_typing(console_.input_context.load(std::memory_order_relaxed));
}

// A key of the keyboard going down, in this order:
//  1. the controls screen waiting for the key to add takes it;
//  2. full screen and the screenshot act, on every screen and under every
//     box;
//  3. the controls screen takes the rest while it is open; F1 opens it (not
//     over a dialog);
//  4. the key acts as the bindings make it (a dialog takes it as itself):
//     an answer to the dialog, or a key for the keyboard, whose rules then
//     hold (Break, Pause, the end of a Pause, the KeyBuffer).
void Host::key_down(const HostEvent& event, uint32_t now) {
    // A key already down goes down again (a platform that repeats it): it is
    // let go of first, so that its holders stay counted right.
    if (event.key != 0 &&
        std::any_of(keys_down_.begin(), keys_down_.end(),
                    [&event](const auto& entry) { return entry.first == event.key; })) {
        key_up(event.key);
    }
    const KeyboardPress press{event.key, event.place != 0 ? event.place : event.key, event.text,
                              event.alt};
    KeyAction action = key_action(bindings_, press, typing());
    const bool full_screen_or_screenshot =
        action.kind == KeyAction::Kind::kFullScreen || action.kind == KeyAction::Kind::kScreenshot;
    if (controls_.is_open() && (controls_.waiting_for_input() || !full_screen_or_screenshot)) {
        if (controls_.key_down(press.key, press.place, press.alt)) {
            close_controls(pad_held_);
        } else {
            refresh_->invalidate();  // its lines changed: the page's own do not say so
        }
        action = KeyAction{};
    } else if (event.key == sdl_key::kF1 && !controls_.is_open() && !dialogs_.is_open()) {
        open_controls();
        action = KeyAction{};
    } else if (dialogs_.is_open() && action.kind == KeyAction::Kind::kKey) {
        action = KeyAction{KeyAction::Kind::kKey, event.key, event.text, event.alt};
    }
    const bool held = act(action, now);
    if (event.key != 0) {
        // (Text with no key number of its own has no release to wait for.)
        keys_down_.emplace_back(event.key, held ? action.key : 0);
    }
}

void Host::key_up(int key) {
    auto down = std::find_if(keys_down_.begin(), keys_down_.end(),
                             [key](const auto& entry) { return entry.first == key; });
    if (down == keys_down_.end()) {
        // Its press came before the window had the keyboard: the keyboard
        // lets go of it all the same.
        let_go(key);
        return;
    }
    const int held = down->second;
    keys_down_.erase(down);
    if (held != 0) {
        let_go(held);
    }
}

bool Host::act(const KeyAction& action, uint32_t now) {
    switch (action.kind) {
        case KeyAction::Kind::kNothing:
            return false;
        case KeyAction::Kind::kScreenshot:
            // Print Screen never reaches the game: it saves the page.
            if (on_screenshot) {
                on_screenshot();
            }
            return false;
        case KeyAction::Kind::kFullScreen:
            press_full_screen();
            return false;
        case KeyAction::Kind::kKey:
            break;
    }
    if (dialogs_.is_open()) {
        // While a dialog is open its keys answer it and reach no KeyBuffer.
        if (dialogs_.handle_key(action.key, action.text, action.alt)) {
            refresh_->set_overlay(nullptr);
        }
        return false;
    }
    return hold(action.key, action.text, now);
}

void Host::press_full_screen() {
    refresh_soon_passes_ = kRefreshSoonPasses;
    if (controls_.is_open() || dialogs_.is_open()) {
        // A box keeps every key from the game: the window changes, and
        // nothing else.
        keyboard_.raise_full_screen();
        return;
    }
    // The keyboard's rules decide: during a Pause the key only ends it. It
    // acts once per press, and never repeats.
    keyboard_.press_key(key_code::kFullScreen);
    keyboard_.release_key(key_code::kFullScreen);
}

bool Host::hold(int key, uint32_t text, uint32_t now) {
    if (key == 0) {
        // Text with no key number of its own (a letter outside ASCII in the
        // browser) is typed and let go of at once: nothing holds it.
        if (text != 0) {
            keyboard_.key_down(0, text);
            refresh_soon_passes_ = kRefreshSoonPasses;
        }
        return false;
    }
    if (++count_of(holders_, key) > 1) {
        return true;  // already down by another holder
    }
    key_repeat_.key_down(key, text, now);
    keyboard_.key_down(key, text);
    refresh_soon_passes_ = kRefreshSoonPasses;
    return true;
}

void Host::let_go(int key) {
    auto holder = std::find_if(holders_.begin(), holders_.end(),
                               [key](const auto& entry) { return entry.first == key; });
    if (holder != holders_.end()) {
        if (--holder->second > 0) {
            return;  // another holder keeps it down
        }
        holders_.erase(holder);
    }
    key_repeat_.key_up(key);
    // Releases reach the keyboard even while a box is open, so that a key
    // held when it opened does not stay held.
    keyboard_.key_up(key);
}

void Host::repeat_keys(uint32_t now) {
    while (std::optional<KeyRepeat::Repeat> repeat = key_repeat_.due(now)) {
        if (controls_.is_open() || dialogs_.is_open()) {
            continue;  // a held key chooses one line or answer, not every one
        }
        keyboard_.key_down(repeat->sdl_key, repeat->unicode);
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
    // A key that answered the dialog holds nothing: its release (at once
    // for a tap, later for a held input) lets go of nothing.
    std::vector<int> answered;
    for (const PadKeyChange& change : pad_keys_.update(held, context, bindings_)) {
        const int key = change.action.key;
        if (!change.down) {
            auto tap = std::find(answered.begin(), answered.end(), key);
            if (tap != answered.end()) {
                answered.erase(tap);
            } else {
                let_go(key);
            }
        } else if (!act(change.action, now) && change.action.kind == KeyAction::Kind::kKey) {
            answered.push_back(key);
            pad_keys_.forget(key);
        }
    }
}

void Host::open_controls() {
    if (controls_.is_open() || !refresh_) {
        return;
    }
    // The keys the pad holds come up; a key held on the keyboard repeats
    // no more.
    for (const PadKeyChange& change : pad_keys_.release_all()) {
        let_go(change.action.key);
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

void Host::order_stop() {
    ::order_stop(console_.flags);
    // A dialog still open is answered No, so that the program thread can
    // reach its stop.
    dialogs_.close_all();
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
