// Statement checkpoints: the runtime-error dialog, the critical errors and
// the program thread's stop.
#include "console/checkpoint.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

struct ErrorMessage {
    int32_t code;
    std::string_view message;
};

// Codes have gaps (14 is followed by 16, 76 by 258), so a row's index is not its code and rows are
// found by searching.
constexpr ErrorMessage kErrorMessages[] = {
    {1, "NEXT without FOR"},
    {2, "Syntax error"},
    {3, "RETURN without GOSUB"},
    {4, "Out of DATA"},
    {5, "Illegal function call"},
    {6, "Overflow"},
    {7, "Out of memory"},
    {8, "Label not defined"},
    {9, "Subscript out of range"},
    {10, "Duplicate definition"},
    {11, "Division by zero"},
    {12, "Illegal in direct mode"},
    {13, "Type mismatch"},
    {14, "Out of string space"},
    {16, "String formula too complex"},
    {17, "Cannot continue"},
    {18, "Function not defined"},
    {19, "No RESUME"},
    {20, "RESUME without error"},
    {24, "Device timeout"},
    {25, "Device fault"},
    {26, "FOR without NEXT"},
    {27, "Out of paper"},
    {29, "WHILE without WEND"},
    {30, "WEND without WHILE"},
    {33, "Duplicate label"},
    {35, "Subprogram not defined"},
    {37, "Argument-count mismatch"},
    {38, "Array not defined"},
    {40, "Variable required"},
    {50, "FIELD overflow"},
    {51, "Internal error"},
    {52, "Bad file name or number"},
    {53, "File not found"},
    {54, "Bad file mode"},
    {55, "File already open"},
    {56, "FIELD statement active"},
    {57, "Device I/O error"},
    {58, "File already exists"},
    {59, "Bad record length"},
    {61, "Disk full"},
    {62, "Input past end of file"},
    {63, "Bad record number"},
    {64, "Bad file name"},
    {67, "Too many files"},
    {68, "Device unavailable"},
    {69, "Communication-buffer overflow"},
    {70, "Permission denied"},
    {71, "Disk not ready"},
    {72, "Disk-media error"},
    {73, "Feature unavailable"},
    {74, "Rename across disks"},
    {75, "Path/File access error"},
    {76, "Path not found"},
    {258, "Invalid handle"},
};

// Milliseconds slept between looks at the flags, which bounds roughly how late a resume or a stop
// order is noticed.
constexpr uint32_t kPauseStep = 10;
constexpr uint32_t kStopStep = 16;

}  // namespace

std::string error_message(int32_t code) {
    for (const ErrorMessage& entry : kErrorMessages) {
        if (entry.code == code) {
            return std::string(entry.message);
        }
    }
    return "Unprintable error";
}

void statement_checkpoint(Console& console, uint32_t line) {
    ConsoleFlags& flags = console.flags;
    // Cleared before the other flags are read: a request that sets it from here on stays set for
    // the next checkpoint, while clearing it at the end could wipe that request out.
    flags.check_pending.store(0);
    while (flags.suspend_flags.load() != 0 || flags.stop_ordered.load() != 0) {
        // Tested inside the pause as well, so a suspended script can still be stopped. The call
        // throws, so the loop never resumes after it.
        if (flags.stop_ordered.load() != 0) {
            stop_program_thread(console);
        }
        console.clock.delay(kPauseStep);
    }
    if (console.errors.pending()) {
        // Stored first because error_dialog builds its text from error_line.
        console.errors.error_line = line;
        error_dialog(console);
    }
}

void error_dialog(Console& console) {
    const int32_t code = console.errors.code();
    const std::string caption = "Unhandled Error #" + std::to_string(code);
    const std::string text = "Line:" + std::to_string(console.errors.error_line) + "\n" +
                             error_message(code) + "\nContinue?";
    if (console.dialogs.ask_yes_no(caption, text)) {
        console.errors.clear();
        return;
    }
    // Must precede the call below, which blocks until stop_ordered is set.
    console.flags.exit_requested.store(1);
    stop_program_thread(console);
}

void stop_program_thread(Console& console) {
    if (console.observer != nullptr) {
        // Told before the thread is marked stopped, so the observer's work here is done by the
        // time the host can see that mark.
        console.observer->program_stopping();
    }
    // Sets bit 0 and keeps the other bits.
    console.flags.threads_stopped.fetch_or(1);
    while (console.flags.stop_ordered.load() == 0) {
        console.clock.delay(kStopStep);
    }
    throw ProgramStopped{};
}

void stop_if_ordered(Console& console) {
    // Leaves check_pending and a pending error untouched for the next checkpoint.
    if (console.flags.stop_ordered.load() != 0) {
        stop_program_thread(console);
    }
}

void end_on_critical_error(Console& console, const CriticalError& error) {
    console.dialogs.show_message(error.caption, error.text);
    // _Exit need not write out buffered output, so both streams are flushed by hand.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(0);
}
