#pragma once

#include <SDL.h>

#include <functional>
#include <string>

#include "desktop/stop_signals.h"
#include "host/host.h"
#include "host/host_platform.h"
#include "host/timed_events.h"
#include "platform/sdl12/audio_bell.h"
#include "platform/sdl12/display_loss.h"
#include "platform/sdl12/sdl_clock.h"
#include "platform/sdl12/sdl_pad.h"
#include "platform/sdl12/sdl_window.h"

// The process on SDL 1.2: start-up, the program thread and the timer thread,
// the host loop of 16 ms passes that calls the portable Host's pass with
// SDL's events and pads, and the shutdown. run() is the whole life of the
// program on the calling thread, which becomes the host thread.
class SdlHost : private DisplayLossListener, private HostPlatform {
  public:
    // Exit codes of the start-up failures.
    static constexpr int kSdlInitFailed = 100;
    static constexpr int kTtfInitFailed = 7000;
    // The X server went away under the window.
    static constexpr int kDisplayLost = 101;

    explicit SdlHost(ProgramBody body, DisplaySettings display = {});
    ~SdlHost();
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    // Start-up, the host loop until the program ends, and shutdown; the exit
    // code of the process.
    int run();

    Console& console() { return host_.console(); }
    // The refresh state after run (null before the host loop started).
    const DisplayRefresh* refresh() const { return host_.display(); }
    // Called on the host thread after each pass of the host loop.
    std::function<void(SdlHost&)> after_pass;
    bool dialog_open() const { return host_.dialogs().is_open(); }
    // How the window starts before run, how the player left it after.
    DisplaySettings display_settings() const {
        return host_.display() ? host_.display()->settings() : display_;
    }
    // Which keys and pad buttons act as each game key.
    void set_bindings(const Bindings& bindings) { host_.set_bindings(bindings); }
    const Bindings& bindings() const { return host_.bindings(); }
    // Called on the host thread when the controls screen changed them.
    void set_bindings_changed(std::function<void(const Bindings&)> changed) {
        host_.on_bindings_changed = std::move(changed);
    }
    // When the display goes away the program ends at once, without
    // returning from run: this does what the caller does after run (the
    // recording's end, the settings) and gives the exit code, after the
    // program thread has stopped.
    std::function<int()> on_display_lost;
    // Where Print Screen saves its pictures.
    void set_screenshot_folder(std::string folder) { screenshot_folder_ = std::move(folder); }

  private:
    static int program_thread_entry(void* host);
    static int timer_thread_entry(void* host);

    // SDL_Init with everything, or with timer and video alone when sound or
    // CD-ROM cannot start; false (after the message) when video cannot.
    bool start_sdl();
    void set_icon_and_caption();
    void make_mouse_pointer();
    void host_loop();
    // What the host's event passes take from SDL.
    std::optional<HostEvent> next_event() override;
    PadHeld pads(uint32_t now) override;
    void save_screenshot();
    // The stop order, and the program and timer threads' end, waited for
    // at most timeout_ms; true when both ended.
    bool stop_threads(uint32_t timeout_ms);
    void shutdown();
    [[noreturn]] void display_lost() override;

    // First, so that a stop signal is noted from the program's start.
    StopSignals stop_signals_;
    ProgramBody body_;
    DisplaySettings display_;
    SdlClock clock_;
    AudioBell bell_;
    Host host_;
    SdlWindow window_;
    TimedEventScan timed_events_;
    SdlPads pads_;
    SDL_Thread* program_thread_ = nullptr;
    SDL_Thread* timer_thread_ = nullptr;
    SDL_Cursor* mouse_pointer_ = nullptr;
    std::string screenshot_folder_;
    bool watching_display_ = false;
    // How many events this event pass has had (the first are the states).
    int events_given_ = 0;
};
