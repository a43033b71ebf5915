#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "console/bell.h"
#include "console/clock.h"
#include "console/console.h"
#include "console/keyboard.h"
#include "host/bindings.h"
#include "host/controls_screen.h"
#include "host/host_event.h"
#include "host/host_platform.h"
#include "host/key_repeat.h"
#include "host/pad_input.h"
#include "present/display_settings.h"
#include "present/refresh.h"
#include "present/window_dialogs.h"

// What the program thread runs: the game script in the program, anything a
// test likes in tests. It ends by stop_program_thread (ProgramStopped) or by
// returning, which ends the program as well.
using ProgramBody = std::function<void(Console&)>;

// The host thread's work on every platform: the console and its keyboard,
// the program's dialogs, the refresh of the window, key repeat, the pads and
// the path of every key. A platform owns the threads, the window, the clock
// and the sound; its loop (the desktop's 16 ms passes, the browser's
// animation frames) calls pass() and stops when it says so.
//
// Host thread only, apart from run_program on the program thread.
class Host {
  public:
    // No window could be had: the exit code of the program then.
    static constexpr int kWindowFailed = 100;

    Host(Clock& clock, Bell* bell);
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    Console& console() { return console_; }
    const Console& console() const { return console_; }
    WindowDialogs& dialogs() { return dialogs_; }
    const WindowDialogs& dialogs() const { return dialogs_; }
    Keyboard& keyboard() { return keyboard_; }

    // Before the program thread starts: the modifiers and locks the player
    // holds, the first screen mode and the refresh into the window. desktop
    // is the desktop's size (empty when unknown: no full screen then).
    void start(Window& window, Size desktop, DisplaySettings display, const KeyboardTakeOver& keys);

    // The program thread's whole run of body; the end of the body ends the
    // program as end_program does.
    void run_program(const ProgramBody& body);

    // One pass of the host loop, the same on every platform:
    //  - the tick count the game reads, a dialog the program thread has
    //    posted, and the end when the program asks for it;
    //  - then by turns either the refresh of the window (when the automatic
    //    refresh is on or a box is open), or the event work: every waiting
    //    event of the platform, its pads, key repeat, and the refresh as well
    //    when a key went to the game a pass or two before (the refresh pass
    //    right after a key often comes before the game has drawn it).
    // False when the loop is to stop: the program asked to end (exit_code is
    // then 0), the window was closed, or no surface can be had any more
    // (failure_message says why; exit_code is then kWindowFailed).
    bool pass(HostPlatform& platform);

    // The parts of a pass, for tests that feed them one by one. route takes
    // one event (false for kQuit); route_pad the inputs held on the pads,
    // pressed and released as the keys they stand for on the screen the
    // script is at; repeat_keys the repeats of a held key that are due.
    bool route(const HostEvent& event, uint32_t now);
    void route_pad(const PadHeld& held, uint32_t now);
    void repeat_keys(uint32_t now);

    // Which keys and pad buttons act as each game key.
    const Bindings& bindings() const { return bindings_; }
    void set_bindings(const Bindings& bindings) { bindings_ = bindings; }
    // The controls screen changed the bindings: the platform keeps them.
    std::function<void(const Bindings&)> on_bindings_changed;

    // The controls screen (F1, or the pad's Back held for kControlsHold ms)
    // holds the game as Pause does while it is open.
    static constexpr uint32_t kControlsHold = 1000;
    const ControlsScreen& controls() const { return controls_; }
    void open_controls();

    // Shutdown: the program thread is to stop at its next checkpoint or
    // wait, and a dialog still open (or asked from now on) is answered No so
    // that it can.
    void order_stop();

    // Print Screen: the platform saves the page (the key never reaches the
    // game).
    std::function<void()> on_screenshot;

    int exit_code() const { return exit_code_; }
    const std::string& failure_message() const { return failure_message_; }
    // The refresh state (null before start).
    const DisplayRefresh* display() const { return refresh_.get(); }
    DisplayRefresh* display() { return refresh_.get(); }

  private:
    bool refresh();
    bool event_work(HostPlatform& platform, uint32_t now);
    void key_down(const HostEvent& event, uint32_t now);
    void key_up(int key);
    // What a key press does, whatever the device: full screen, the
    // screenshot, an answer to the open dialog or a key for the keyboard;
    // true when it holds a key of the program down.
    bool act(const KeyAction& action, uint32_t now);
    // A key of the program goes down with the first of its holders (keys
    // of the keyboard, inputs of a pad) and comes up with the last.
    bool hold(int key, uint32_t text, uint32_t now);
    void let_go(int key);
    void press_full_screen();
    void press_pad_keys(const PadHeld& held, uint32_t now);
    void close_controls(const PadHeld& pad_held);
    void click(int x, int y);
    // The script reads a typed line: keys type as the layout has them.
    bool typing() const;

    WindowDialogs dialogs_;
    Console console_;
    Keyboard keyboard_;
    KeyRepeat key_repeat_;
    Bindings bindings_ = Bindings::defaults();
    PadKeys pad_keys_;
    PadHeld pad_held_{};
    ControlsScreen controls_;
    bool odd_pass_ = false;
    // Event passes still to refresh after the last key that reached the game.
    int refresh_soon_passes_ = 0;
    // The pad's Back: held since when, and whether this hold opened the
    // controls screen (then it is no Pause on release).
    bool back_held_ = false;
    bool back_opened_controls_ = false;
    uint32_t back_down_since_ = 0;
    // The platform's key of each key of the keyboard held down, and the key
    // of the program it holds (0 for none: it did something else, or
    // nothing): its release lets go of the same.
    std::vector<std::pair<int, int>> keys_down_;
    // How many holders each key of the program held down has.
    std::vector<std::pair<int, int>> holders_;
    std::unique_ptr<DisplayRefresh> refresh_;
    int exit_code_ = 0;
    std::string failure_message_;
};
