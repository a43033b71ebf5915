#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "console/bell.h"
#include "console/clock.h"
#include "console/console.h"
#include "console/keyboard.h"
#include "host/host_event.h"
#include "host/key_repeat.h"
#include "present/display_settings.h"
#include "present/refresh.h"
#include "present/window_dialogs.h"

// What the program thread runs: the game script in the program, anything a
// test likes in tests. It ends by stop_program_thread (ProgramStopped) or by
// returning, which ends the program as well.
using ProgramBody = std::function<void(Console&)>;

// The host thread's work on every platform: the console and its keyboard,
// the program's dialogs, the refresh of the window, key repeat and the
// routing of the platform's events. A platform owns the threads, the window,
// the clock and the sound, and calls these once per pass of its loop:
//
//   begin_pass(ticks); if (program_ends()) stop;
//   then, on alternate passes, refresh() or route(event, ticks) for each
//   event and repeat_keys(ticks).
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

    // Each pass: the tick count the game reads, and a dialog the program
    // thread has posted since.
    void begin_pass(uint32_t ticks);
    // The program asked to end (or its body ended, or the window failed):
    // the loop stops and the platform shuts down.
    bool program_ends() const;
    // The refresh of the pass: the window follows the page when the
    // automatic refresh is on or a dialog is open. False when no surface can
    // be had any more (failure_message says why; exit_code is then
    // kWindowFailed).
    bool refresh();
    // One event; false for kQuit.
    bool route(const HostEvent& event, uint32_t now);
    // The repeats of a held key that are due by now.
    void repeat_keys(uint32_t now);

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
    void key_down(int key, uint32_t text, bool alt);
    void click(int x, int y);

    WindowDialogs dialogs_;
    Console console_;
    Keyboard keyboard_;
    KeyRepeat key_repeat_;
    std::unique_ptr<DisplayRefresh> refresh_;
    int exit_code_ = 0;
    std::string failure_message_;
};
