#pragma once

#include <cstdint>
#include <thread>

#include "console/console.h"

// What the host owes the program thread, whatever the platform, with a
// window or with none. Each host pass (and the headless machine at each wait
// of the program thread) does them, so that the handshakes of the console
// always come to their end.

// The program asks to end: end_program's key, Ctrl+Break, a No in the error
// dialog, or a program body that returned.
bool program_asks_to_end(const ConsoleFlags& flags);

// Ends the program thread's run: it stops at its next checkpoint or wait.
void order_stop(ConsoleFlags& flags);

// Answers a set_screen_mode that waits for the refresh to keep off the pages.
// Inline, as the next one: every refresh does both, and a call that the
// compiler cannot see through showed in the unchanged refresh's figures.
inline void answer_display_pause(Screen& screen) {
    uint32_t requested = 1;
    if (screen.display_pause.compare_exchange_strong(requested, 2)) {
        std::this_thread::yield();
    }
}

// After a refresh (or where there is none to make): typed input that asked
// for one more refresh (auto_display -1) has had it. Returns auto_display as
// it was.
inline int32_t refresh_done(ConsoleFlags& flags) {
    int32_t shown = flags.auto_display.load();
    if (shown == -1) {
        flags.auto_display.store(0);
    }
    return shown;
}

// The 18.2-per-second tick count in LowMemory, from the clock's ticks.
void update_tick_count(Console& console, uint32_t ticks);

// The start of every host pass, with a window (Host::pass) or with none
// (headless_duties): the tick count, and whether the program asks to end.
bool begin_host_pass(Console& console, uint32_t ticks);

// The pass of a run with no window, at each wait of the program thread: its
// start as above, the stop once the program asks to end, and the refresh
// that typed input waits for, which never comes.
void headless_duties(Console& console);
