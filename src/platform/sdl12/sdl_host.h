#pragma once

#include <SDL.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "console/console.h"
#include "console/keyboard.h"
#include "desktop/stop_signals.h"
#include "host/key_repeat.h"
#include "platform/sdl12/audio_bell.h"
#include "platform/sdl12/sdl_clock.h"
#include "platform/sdl12/sdl_window.h"
#include "present/display_settings.h"
#include "present/refresh.h"
#include "present/window_dialogs.h"

// What the program thread runs: the game script in the program, anything a
// test likes in tests. It ends by stop_program_thread (ProgramStopped) or by
// returning, which ends the program as well.
using ProgramBody = std::function<void(Console&)>;

// The process: start-up, the program thread and the timer thread, the host
// loop that owns the window, and the shutdown. run() is the whole life of
// the program on the calling thread, which becomes the host thread.
class SdlHost {
  public:
    // Exit codes of the start-up failures.
    static constexpr int kSdlInitFailed = 100;
    static constexpr int kTtfInitFailed = 7000;
    // No surface of any depth could be had for the window.
    static constexpr int kWindowFailed = 100;

    explicit SdlHost(ProgramBody body, DisplaySettings display = {});
    ~SdlHost();
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    // Start-up, the host loop until the program ends, and shutdown; the exit
    // code of the process.
    int run();

    Console& console() { return console_; }
    // The refresh state after run (null before the host loop started).
    const DisplayRefresh* refresh() const { return refresh_.get(); }
    // Called on the host thread after each pass of the host loop.
    std::function<void(SdlHost&)> after_pass;
    bool dialog_open() const { return dialogs_.is_open(); }
    // How the window starts before run, how the player left it after.
    const DisplaySettings& display_settings() const { return display_; }
    // Where Print Screen saves its pictures.
    void set_screenshot_folder(std::string folder) { screenshot_folder_ = std::move(folder); }

  private:
    static int program_thread_entry(void* host);
    static int timer_thread_entry(void* host);

    // SDL_Init with everything, or with timer and video alone when sound or
    // CD-ROM cannot start; false (after the message) when video cannot.
    bool start_sdl();
    void make_executable_folder_current();
    void take_over_lock_keys();
    void set_icon_and_caption();
    void make_mouse_pointer();
    void host_loop();
    void update_tick_count();
    // Key repeat, lock keys and every waiting event; false when the window
    // was closed.
    bool event_work();
    void dispatch_key_down(int sdl_key, uint32_t unicode);
    // A left click on the window while a dialog is open.
    void click_dialog(int x, int y);
    void shutdown();
    void timed_event_scan();

    // First, so that a stop signal is noted from the program's start.
    StopSignals stop_signals_;
    ProgramBody body_;
    DisplaySettings display_;
    SdlClock clock_;
    WindowDialogs dialogs_;
    AudioBell bell_;
    Console console_;
    Keyboard keyboard_;
    SdlWindow window_;
    std::unique_ptr<DisplayRefresh> refresh_;
    SDL_Thread* program_thread_ = nullptr;
    SDL_Thread* timer_thread_ = nullptr;
    SDL_Cursor* mouse_pointer_ = nullptr;
    KeyRepeat key_repeat_;
    std::string screenshot_folder_;
    int exit_code_ = 0;
    // Wakes an idle timer thread at the stop order.
    std::mutex stop_mutex_;
    std::condition_variable stop_signal_;
};
