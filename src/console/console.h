#pragma once

#include <atomic>
#include <cstdint>
#include <limits>

#include "console/bell.h"
#include "console/clock.h"
#include "console/console_flags.h"
#include "console/dialogs.h"
#include "console/input_context.h"
#include "console/input_observer.h"
#include "console/key_buffer.h"
#include "console/runtime_error.h"
#include "console/screen.h"

// The clock base fixed at start-up: milliseconds since local midnight =
// (ticks - base_ticks + base_ms) mod 86,400,000 in unsigned 32-bit arithmetic.
struct ClockBase {
    uint32_t base_ticks = 0;
    int32_t base_ms = 0;
    uint32_t ms_since_midnight(uint32_t ticks) const {
        return (ticks - base_ticks + static_cast<uint32_t>(base_ms)) % 86400000u;
    }
};

// The whole emulated machine the script runs on: the shared flags, the error
// of the current statement, the pages, LowMemory with the KeyBuffer, the clock
// base and the random generator. A test makes one afresh. Without a bell,
// a printed bell character is its pause alone.
struct Console {
    Console(Clock& clock_in, Dialogs& dialogs_in, Bell* bell = nullptr)
        : clock(clock_in), dialogs(dialogs_in), screen(errors, flags, bell, &clock_in) {
        keys.reset();
    }
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    Clock& clock;
    Dialogs& dialogs;
    ConsoleFlags flags;
    ErrorState errors{flags};
    Screen screen;
    LowMemory memory;
    KeyBuffer keys{memory};
    ClockBase clock_base;
    // What the script reads keys for now (program thread writes, host reads).
    std::atomic<InputContext> input_context{InputContext::kMenu};
    // Set by every key press on the host thread; cleared by sleep_seconds.
    std::atomic<uint32_t> key_pressed{0};
    // Set when the program thread has just slept (the pacer before a pass):
    // the next read_key then owes the host no yield. Program thread only.
    bool just_slept = false;
    // The 24-bit state of the random generator (program thread only).
    uint32_t generator_state = 0x50000;
    // How far the script has come; moved by every checkpoint.
    ScriptPosition position;
    // Shown the script's input when set (a recording or a replay); set before
    // the program thread starts.
    InputObserver* observer = nullptr;
    // The checkpoint that brings the position to this step calls the
    // observer's step_reached.
    uint64_t alarm_step = std::numeric_limits<uint64_t>::max();
};
