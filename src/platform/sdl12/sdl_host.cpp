#include "platform/sdl12/sdl_host.h"

#include <SDL_ttf.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "console/atomic_byte.h"
#include "console/checkpoint.h"
#include "desktop/clock_base_start.h"
#include "desktop/screenshot.h"
#include "platform/sdl12/icon.h"

namespace {

// SDL_Init's timer, video and CD-ROM; the game needs only the first two, so
// a system without CD-ROM still runs it. Audio starts with the bell's first
// tone (AudioBell), so that a game that never rings it has no audio thread.
constexpr Uint32 kAllSubsystems = SDL_INIT_TIMER | SDL_INIT_VIDEO | SDL_INIT_CDROM;
constexpr Uint32 kNeededSubsystems = SDL_INIT_TIMER | SDL_INIT_VIDEO;

// The window is a plain software surface. Left to itself, SDL 1.2
// over SDL 2 presents it through OpenGL, which on a machine without a
// graphics driver loads a software GL stack: some 90 MB resident and a
// thread per core. These SDL settings keep it on the software path; an
// environment that sets them already wins.
void keep_sdl_on_the_software_path() {
    setenv("SDL12COMPAT_OPENGL_SCALING", "0", 0);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
    setenv("SDL_RENDER_DRIVER", "software", 0);
}

// The window's X11 class and Wayland app id are the desktop entry's id, so
// that the desktop groups the window under its menu entry (StartupWMClass).
// SDL reads them from the environment when its video starts; a class the
// user set there already wins.
void name_the_window_class() {
    setenv("SDL_VIDEO_X11_WMCLASS", BOXING_APP_ID, 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", BOXING_APP_ID, 0);
}

// True when SDL found no display and would draw off screen unasked.
bool window_is_invisible() {
    std::array<char, 32> driver{};
    if (SDL_VideoDriverName(driver.data(), static_cast<int>(driver.size())) == nullptr ||
        std::string_view(driver.data()) != "offscreen") {
        return false;
    }
    // Asked for by name, it is what the caller wants.
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    return asked == nullptr || std::string_view(asked) != "offscreen";
}

// On a desktop smaller than the largest page (640x480) SDL would centre the
// window with its top-left corner off screen, out of reach; an environment
// that places the window already wins. Set before the program thread starts,
// since setenv is not safe beside other threads.
void keep_window_corner_on_screen(Size desktop) {
    if (!desktop.empty() && (desktop.width < 640 || desktop.height < 480)) {
        setenv("SDL_VIDEO_WINDOW_POS", "0,0", 0);
    }
}

constexpr int kIdleScanDelay = 1000;

// One timed-event slot of the timer thread. The game arms none: start-up
// makes slot 0, present with no handler.
struct TimedEventSlot {
    bool present = false;
    uint32_t handler = 0;
    bool on = false;
    bool pending = false;
    double interval = 0.0;
    double last = 0.0;
};

// Marks the slots whose interval has passed as pending; true when any did.
bool scan_slots(std::vector<TimedEventSlot>& slots, double now) {
    bool fired = false;
    for (TimedEventSlot& slot : slots) {
        if (!slot.present || slot.handler == 0 || !slot.on || slot.pending ||
            now - slot.last <= slot.interval) {
            continue;
        }
        slot.last += slot.interval;
        if (std::fabs(now - slot.last) >= slot.interval) {
            slot.last = now;
        }
        slot.pending = true;
        fired = true;
    }
    return fired;
}

bool any_slot_armed(const std::vector<TimedEventSlot>& slots) {
    for (const TimedEventSlot& slot : slots) {
        if (slot.present && slot.handler != 0 && slot.on) {
            return true;
        }
    }
    return false;
}

// The arrow pointer: black outline, white inside, hot spot at the tip.
constexpr std::array<const char*, 21> kArrow = {
    "X           ", "XX          ", "X.X         ", "X..X        ", "X...X       ", "X....X      ",
    "X.....X     ", "X......X    ", "X.......X   ", "X........X  ", "X.........X ", "X..........X",
    "X......XXXXX", "X...X..X    ", "X..XX..X    ", "X.X  X..X   ", "XX   X..X   ", "X     X..X  ",
    "      X..X  ", "       X..X ", "       XXX  ",
};

}  // namespace

SdlHost::SdlHost(ProgramBody body, DisplaySettings display)
    : body_(std::move(body)),
      display_(display),
      console_(clock_, dialogs_, &bell_),
      keyboard_(console_) {}

SdlHost::~SdlHost() = default;

int SdlHost::run() {
    dialogs_.set_host_thread(std::this_thread::get_id());
    make_executable_folder_current();

    keep_sdl_on_the_software_path();
    name_the_window_class();
    if (!start_sdl()) {
        return kSdlInitFailed;
    }
    console_.clock_base = fix_clock_base([] { return std::time(nullptr); }, clock_,
                                         [this] { return stop_signals_.received() != 0; });
    if (TTF_Init() != 0) {
        SDL_Quit();
        return kTtfInitFailed;
    }
    take_over_lock_keys();
    const Size desktop = desktop_size();
    keep_window_corner_on_screen(desktop);
    // The host repeats keys itself (KeyRepeat says why): SDL's own repeat
    // stays off.
    SDL_EnableKeyRepeat(0, 0);
    key_repeat_.set_enabled(true);
    SDL_EnableUNICODE(1);
    console_.keys.reset();
    set_icon_and_caption();
    make_mouse_pointer();

    console_.errors.on_critical = [this](const CriticalError& error) {
        end_on_critical_error(console_, error);
    };
    console_.screen.set_screen_mode(0, 0, 0, 0, 1);
    console_.screen.startup_page_flag = true;
    refresh_ = std::make_unique<DisplayRefresh>(console_, window_, desktop, display_);

    program_thread_ = SDL_CreateThread(&SdlHost::program_thread_entry, this);
    if (program_thread_ == nullptr) {
        std::fprintf(stderr, "Unable to create thread: %s\n", SDL_GetError());
        TTF_Quit();
        SDL_Quit();
        return 0;
    }
    timer_thread_ = SDL_CreateThread(&SdlHost::timer_thread_entry, this);
    if (timer_thread_ == nullptr) {
        std::fprintf(stderr, "Unable to create thread: %s\n", SDL_GetError());
        // The program thread is running already: stop it before leaving.
        console_.flags.threads_stopped.fetch_or(2);
        shutdown();
        return 0;
    }
    console_.flags.host_running.store(1);
    host_loop();
    shutdown();
    display_ = refresh_->settings();
    return exit_code_;
}

bool SdlHost::start_sdl() {
    bool started =
        SDL_Init(kAllSubsystems) == 0 && SDL_WasInit(kNeededSubsystems) == kNeededSubsystems;
    std::string reason = started ? "" : SDL_GetError();
    // SDL 1.2 compat can answer a second SDL_Init with success and no
    // video, so the subsystems themselves are asked.
    started = started || (SDL_Init(kNeededSubsystems) == 0 &&
                          SDL_WasInit(kNeededSubsystems) == kNeededSubsystems);
    if (started && window_is_invisible()) {
        // With no display to reach, SDL falls back to drawing off screen: the
        // game would run with no window to see or close.
        started = false;
        reason = "no display to open the window on";
    }
    if (!started) {
        std::fprintf(stderr, "Unable to init SDL: %s\n", reason.c_str());
        SDL_Quit();
    }
    return started;
}

void SdlHost::make_executable_folder_current() {
    std::string path(65536, '\0');
    ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (length <= 0) {
        return;
    }
    path.resize(static_cast<size_t>(length));
    size_t cut = path.find_last_of('/');
    if (cut == std::string::npos) {
        return;
    }
    path.resize(cut == 0 ? 1 : cut);
    if (chdir(path.c_str()) != 0) {
        // The folder only matters to services the game does not use.
    }
}

void SdlHost::take_over_lock_keys() {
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
    keyboard_.take_over(state);
}

void SdlHost::set_icon_and_caption() {
    SDL_Surface* icon = make_program_icon();
    if (icon != nullptr) {
        SDL_WM_SetIcon(icon, nullptr);
        SDL_FreeSurface(icon);
    }
    SDL_WM_SetCaption("Untitled", nullptr);
}

void SdlHost::make_mouse_pointer() {
    // 32x32 pixels, one bit each: data 1 + mask 1 is black, data 0 + mask 1
    // white, mask 0 transparent.
    std::array<Uint8, 32 * 4> data{};
    std::array<Uint8, 32 * 4> mask{};
    for (size_t row = 0; row < kArrow.size(); ++row) {
        for (size_t column = 0; kArrow[row][column] != '\0'; ++column) {
            char pixel = kArrow[row][column];
            size_t byte = row * 4 + column / 8;
            Uint8 bit = static_cast<Uint8>(0x80 >> (column % 8));
            if (pixel == 'X') {
                data[byte] |= bit;
            }
            if (pixel != ' ') {
                mask[byte] |= bit;
            }
        }
    }
    mouse_pointer_ = SDL_CreateCursor(data.data(), mask.data(), 32, 32, 0, 0);
    if (mouse_pointer_ != nullptr) {
        SDL_SetCursor(mouse_pointer_);
    }
}

int SdlHost::program_thread_entry(void* data) {
    SdlHost& host = *static_cast<SdlHost*>(data);
    try {
        host.body_(host.console_);
        // A body that comes to its end has nothing more to run: the program
        // ends as it does after end_program.
        host.console_.flags.exit_requested.store(1);
    } catch (const ProgramStopped&) {
    }
    host.console_.flags.threads_stopped.fetch_or(1);
    return 0;
}

int SdlHost::timer_thread_entry(void* data) {
    static_cast<SdlHost*>(data)->timed_event_scan();
    return 0;
}

void SdlHost::timed_event_scan() {
    std::vector<TimedEventSlot> slots(1);
    slots[0].present = true;
    ConsoleFlags& flags = console_.flags;
    int scans = 0;
    for (;;) {
        if (scan_slots(slots, SDL_GetTicks() * 0.001)) {
            flags.check_pending.store(1);
        }
        // Three scans out of four yield; the fourth sleeps a millisecond.
        // With no slot armed (the game arms none) nothing can fire, and that
        // rhythm would wake the thread a thousand times a second for nothing:
        // it then waits for the stop order instead, looking at the slots
        // again every second.
        if (!any_slot_armed(slots)) {
            std::unique_lock<std::mutex> lock(stop_mutex_);
            stop_signal_.wait_for(lock, std::chrono::milliseconds(kIdleScanDelay),
                                  [&] { return flags.stop_ordered.load() != 0; });
        } else if (++scans == 4) {
            scans = 0;
            SDL_Delay(1);
        } else {
            std::this_thread::yield();
        }
        if (flags.stop_ordered.load() != 0) {
            flags.threads_stopped.fetch_or(2);
            return;
        }
    }
}

void SdlHost::host_loop() {
    bool odd_pass = false;
    for (;;) {
        update_tick_count();
        // 15 ms, the vertical-retrace marks of the port emulation (not
        // built), then 1 ms: one sleep of 16 ms, so that the pass wakes once.
        SDL_Delay(16);
        // A stop signal ends the program as closing the window does.
        if (console_.flags.exit_requested.load() != 0 || stop_signals_.received() != 0) {
            return;
        }
        odd_pass = !odd_pass;
        if (dialogs_.take_new_request()) {
            refresh_->set_overlay(&dialogs_);
        }
        if (odd_pass) {
            // An open dialog is shown even while the script has the
            // automatic refresh off.
            if (console_.flags.auto_display.load() != 0 || dialogs_.is_open()) {
                refresh_->refresh();
            }
            if (refresh_->failure()) {
                std::fprintf(stderr, "%s\n", refresh_->failure()->c_str());
                exit_code_ = kWindowFailed;
                return;
            }
        } else if (!event_work()) {
            return;
        }
        if (after_pass) {
            after_pass(*this);
        }
    }
}

void SdlHost::update_tick_count() {
    uint32_t ms = console_.clock_base.ms_since_midnight(SDL_GetTicks());
    auto ticks = static_cast<int64_t>(ms * 0.0182);
    for (size_t byte = 0; byte < 3; ++byte) {
        AtomicByte(console_.memory[LowMemory::kTickCount + byte])
            .store(static_cast<uint8_t>(ticks >> (8 * byte)), std::memory_order_relaxed);
    }
}

bool SdlHost::event_work() {
    Uint8 app = SDL_GetAppState();
    bool focused = (app & SDL_APPINPUTFOCUS) != 0 && (app & SDL_APPACTIVE) != 0;
    if (focused != key_repeat_.enabled()) {
        key_repeat_.set_enabled(focused);
    }

    SDLMod mod = SDL_GetModState();
    keyboard_.lock_key_sync((mod & KMOD_CAPS) != 0, (mod & KMOD_NUM) != 0);

    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
            case SDL_KEYDOWN:
                // Print Screen never reaches the game: it saves the page.
                if (event.key.keysym.sym == SDLK_PRINT) {
                    std::fprintf(
                        stderr, "%s\n",
                        take_screenshot(console_.screen, screenshot_folder_, std::time(nullptr))
                            .c_str());
                    break;
                }
                key_repeat_.key_down(event.key.keysym.sym, event.key.keysym.unicode,
                                     SDL_GetTicks());
                dispatch_key_down(event.key.keysym.sym, event.key.keysym.unicode);
                break;
            case SDL_KEYUP:
                if (event.key.keysym.sym == SDLK_PRINT) {
                    break;
                }
                key_repeat_.key_up(event.key.keysym.sym);
                // Releases reach the keyboard even while a dialog is open, so
                // that a key held when it opened does not stay held.
                keyboard_.key_up(event.key.keysym.sym);
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (dialogs_.is_open() && event.button.button == SDL_BUTTON_LEFT) {
                    click_dialog(event.button.x, event.button.y);
                }
                break;
            case SDL_VIDEORESIZE:
                refresh_->resize(event.resize.w, event.resize.h);
                break;
            case SDL_VIDEOEXPOSE:
                refresh_->expose();
                break;
            case SDL_QUIT:
                return false;
            default:
                break;
        }
    }
    uint32_t now = SDL_GetTicks();
    const bool alt_held = (SDL_GetModState() & KMOD_ALT) != 0;
    while (std::optional<KeyRepeat::Repeat> repeat = key_repeat_.due(now)) {
        // Alt+Enter acts once per press: held, it does not flip the window
        // back and forth.
        if (!is_full_screen_key(repeat->sdl_key, alt_held)) {
            dispatch_key_down(repeat->sdl_key, repeat->unicode);
        }
    }
    return true;
}

void SdlHost::click_dialog(int x, int y) {
    // The dialog is drawn over the page, scaled with it: the click goes back
    // to page pixels.
    std::optional<Point> point = refresh_->page_point(x, y);
    Size page = refresh_->page_size();
    if (point && dialogs_.handle_click(point->x, point->y, page.width, page.height)) {
        refresh_->set_overlay(nullptr);
    }
}

void SdlHost::dispatch_key_down(int sdl_key, uint32_t unicode) {
    if (!dialogs_.is_open()) {
        keyboard_.key_down(sdl_key, unicode);
        return;
    }
    // While a dialog is open its keys answer it and reach no KeyBuffer.
    bool alt_held = (SDL_GetModState() & KMOD_ALT) != 0;
    if (dialogs_.handle_key(sdl_key, unicode, alt_held)) {
        refresh_->set_overlay(nullptr);
    }
}

void SdlHost::shutdown() {
    ConsoleFlags& flags = console_.flags;
    {
        std::lock_guard<std::mutex> lock(stop_mutex_);
        flags.stop_ordered.store(1);
    }
    stop_signal_.notify_all();
    flags.check_pending.store(1);
    // A dialog still open is answered No, so that the program thread can
    // reach its stop.
    dialogs_.close_all();
    SDL_WaitThread(program_thread_, nullptr);
    program_thread_ = nullptr;
    while (flags.threads_stopped.load() != 3) {
        SDL_Delay(16);
    }
    if (timer_thread_ != nullptr) {
        SDL_WaitThread(timer_thread_, nullptr);
        timer_thread_ = nullptr;
    }
    flags.host_running.store(0);
    SDL_ShowCursor(SDL_DISABLE);
    if (mouse_pointer_ != nullptr) {
        SDL_FreeCursor(mouse_pointer_);
        mouse_pointer_ = nullptr;
    }
    bell_.close();
    TTF_Quit();
    SDL_Quit();
}
