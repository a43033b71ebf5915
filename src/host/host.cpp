// The portable host: the console, keyboard, dialogs and refresh that every
// platform's loop drives, and the routing of its events.
#include "host/host.h"

#include "console/checkpoint.h"
#include "console/host_duties.h"
#include "present/display_layout.h"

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
        case HostEvent::Kind::kKeyDown:
            // Print Screen never reaches the game: it saves the page.
            if (event.key == sdl_key::kPrint) {
                if (on_screenshot) {
                    on_screenshot();
                }
                break;
            }
            key_repeat_.key_down(event.key, event.text, now);
            key_down(event.key, event.text, event.alt);
            break;
        case HostEvent::Kind::kKeyUp:
            if (event.key == sdl_key::kPrint) {
                break;
            }
            key_repeat_.key_up(event.key);
            // Releases reach the keyboard even while a dialog is open, so
            // that a key held when it opened does not stay held.
            keyboard_.key_up(event.key);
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

void Host::repeat_keys(uint32_t now) {
    while (std::optional<KeyRepeat::Repeat> repeat = key_repeat_.due(now)) {
        // Alt+Enter acts once per press: held, it does not flip the window
        // back and forth.
        if (!is_full_screen_key(repeat->sdl_key, keyboard_.alt_held())) {
            key_down(repeat->sdl_key, repeat->unicode, keyboard_.alt_held());
        }
    }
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
