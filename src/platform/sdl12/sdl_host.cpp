// The SDL host: start-up, the program and timer threads, the host loop and
// the shutdown.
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

#include "desktop/clock_base_start.h"
#include "desktop/screenshot.h"
#include "platform/sdl12/icon.h"
#include "platform/sdl12/sdl_events.h"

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

// Start-up makes the executable's folder current, as the program always
// has; relative paths of the command line are resolved before.
void make_executable_folder_current() {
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

// The arrow pointer: black outline, white inside, hot spot at the tip.
constexpr std::array<const char*, 21> kArrow = {
    "X           ", "XX          ", "X.X         ", "X..X        ", "X...X       ", "X....X      ",
    "X.....X     ", "X......X    ", "X.......X   ", "X........X  ", "X.........X ", "X..........X",
    "X......XXXXX", "X...X..X    ", "X..XX..X    ", "X.X  X..X   ", "XX   X..X   ", "X     X..X  ",
    "      X..X  ", "       X..X ", "       XXX  ",
};

}  // namespace

SdlHost::SdlHost(ProgramBody body, DisplaySettings display)
    : body_(std::move(body)), display_(display), host_(clock_, &bell_) {}

SdlHost::~SdlHost() = default;

int SdlHost::run() {
    make_executable_folder_current();

    keep_sdl_on_the_software_path();
    name_the_window_class();
    pads_.choose_controller_layout();
    if (!start_sdl()) {
        return kSdlInitFailed;
    }
    Console& console = host_.console();
    console.clock_base = fix_clock_base([] { return std::time(nullptr); }, clock_,
                                        [this] { return stop_signals_.received() != 0; });
    if (TTF_Init() != 0) {
        SDL_Quit();
        return kTtfInitFailed;
    }
    const Size desktop = desktop_size();
    keep_window_corner_on_screen(desktop);
    // The host repeats keys itself (KeyRepeat says why): SDL's own repeat
    // stays off.
    SDL_EnableKeyRepeat(0, 0);
    SDL_EnableUNICODE(1);
    set_icon_and_caption();
    make_mouse_pointer();
    host_.on_screenshot = [this] { save_screenshot(); };
    host_.start(window_, desktop, display_, sdl_keyboard_state());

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
        console.flags.threads_stopped.fetch_or(2);
        shutdown();
        return 0;
    }
    console.flags.host_running.store(1);
    host_loop();
    shutdown();
    if (!host_.failure_message().empty()) {
        std::fprintf(stderr, "%s\n", host_.failure_message().c_str());
    }
    return host_.exit_code();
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
    host.host_.run_program(host.body_);
    return 0;
}

int SdlHost::timer_thread_entry(void* data) {
    SdlHost& host = *static_cast<SdlHost*>(data);
    host.timed_events_.run(host.clock_, host.host_.console().flags);
    return 0;
}

void SdlHost::host_loop() {
    for (;;) {
        // 15 ms, the vertical-retrace marks of the port emulation (not
        // built), then 1 ms: one sleep of 16 ms, so that the pass wakes once.
        SDL_Delay(16);
        // A stop signal ends the program as closing the window does.
        if (stop_signals_.received() != 0 || !host_.pass(*this)) {
            return;
        }
        // The X connection exists once the first surface does.
        if (!watching_display_ && host_.display()->window_width() > 0) {
            watching_display_ = watch_display_connection(*this);
        }
        if (after_pass) {
            after_pass(*this);
        }
    }
}

std::optional<HostEvent> SdlHost::next_event() {
    // Each event pass begins with the window's focus and the lock keys,
    // which SDL gives as state.
    switch (events_given_++) {
        case 0:
            return sdl_focus_state();
        case 1:
            return sdl_lock_key_state();
        default:
            break;
    }
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (std::optional<HostEvent> translated = translate_sdl_event(event)) {
            return translated;
        }
    }
    events_given_ = 0;
    return std::nullopt;
}

PadHeld SdlHost::pads(uint32_t now) {
    return pads_.poll(now);
}

void SdlHost::save_screenshot() {
    std::fprintf(
        stderr, "%s\n",
        take_screenshot(host_.console().screen, screenshot_folder_, std::time(nullptr)).c_str());
}

bool SdlHost::stop_threads(uint32_t timeout_ms) {
    ConsoleFlags& flags = host_.console().flags;
    timed_events_.order_stop(flags);
    host_.order_stop();
    for (uint32_t waited = 0; flags.threads_stopped.load() != 3; waited += 16) {
        if (waited >= timeout_ms) {
            return false;
        }
        SDL_Delay(16);
    }
    return true;
}

void SdlHost::shutdown() {
    stop_threads(UINT32_MAX);
    SDL_WaitThread(program_thread_, nullptr);
    program_thread_ = nullptr;
    if (timer_thread_ != nullptr) {
        SDL_WaitThread(timer_thread_, nullptr);
        timer_thread_ = nullptr;
    }
    host_.console().flags.host_running.store(0);
    SDL_ShowCursor(SDL_DISABLE);
    if (mouse_pointer_ != nullptr) {
        SDL_FreeCursor(mouse_pointer_);
        mouse_pointer_ = nullptr;
    }
    bell_.close();
    pads_.stop();
    TTF_Quit();
    SDL_Quit();
}

void SdlHost::display_lost() {
    std::fprintf(stderr, "boxing: the display went away; the game ends\n");
    // The program thread touches no X: it stops as it does when the window
    // closes, and ends the recording as it goes. A program thread that does
    // not stop in time is left behind by the exit, the settings saved all
    // the same.
    stop_threads(2000);
    const int code = on_display_lost ? on_display_lost() : kDisplayLost;
    // Standard output alone: a program thread left behind may hold the lock
    // of another stream, and standard error is written as it goes.
    std::fflush(stdout);
    std::_Exit(code);
}
