#pragma once

#include <cstdint>
#include <string>

#include "console/console.h"

// Thrown by stop_program_thread to unwind the program thread; caught only at
// the thread's entry. No statement runs after it.
struct ProgramStopped {};

// The message of a RuntimeError code ("Unprintable error" for unknown codes).
std::string error_message(int32_t code);

// StatementCheckpoint(line): holds the script while paused, stops it at
// shutdown and reports a pending RuntimeError with the statement's line.
void statement_checkpoint(Console& console, uint32_t line);

// What the script writes after every statement: the position moves on,
// and one flag test when nothing is pending.
inline void checkpoint(Console& console, uint32_t line) {
    ScriptPosition& position = console.position;
    ++position.step;
    position.line = line;
    if (position.step == console.alarm_step) {
        console.observer->step_reached();
    }
    if (console.flags.check_pending.load(std::memory_order_acquire) != 0) {
        statement_checkpoint(console, line);
    }
}

// The Yes/No dialog of the pending error: Yes clears it and the script goes
// on; No asks the host to end the program and stops the thread.
void error_dialog(Console& console);

// Marks the program thread stopped, waits for the host's stop order and
// unwinds the thread (throws ProgramStopped).
[[noreturn]] void stop_program_thread(Console& console);

// The check after every input_values call: stops the thread when the host
// has ordered the stop.
void stop_if_ordered(Console& console);

// The end of the program on a critical error: its message box, then exit
// code 0 at once, without the exit handlers (they would tear the window down
// under the host thread).
[[noreturn]] void end_on_critical_error(Console& console, const CriticalError& error);
