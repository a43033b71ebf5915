#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "console/console_flags.h"

// Codes of the errors the console raises most often.
enum RuntimeErrorCode : int32_t {
    kIllegalFunctionCall = 5,
    kOverflow = 6,
    kInvalidHandle = 258,
};

// A critical error ends the program at once, after a message box with an OK
// button (caption and text as shown to the user).
struct CriticalError {
    int32_t code;
    std::string caption;
    std::string text;
};

// Caption and text for a critical code, or false when the code is not critical.
inline bool critical_error_for(int32_t code, CriticalError& out) {
    out.code = code;
    switch (code) {
        case 256:
            out.caption = "Critical Error";
            out.text = "Out of stack space";
            return true;
        case 257:
            out.caption = "Critical Error #1";
            out.text = "Out of memory";
            return true;
        case 259:
            out.caption = "Critical Error";
            out.text = "Cannot find dynamic library file";
            return true;
        case 260:
            out.caption = "Critical Error";
            out.text = "Sub/Function does not exist in dynamic library";
            return true;
        default:
            if (code >= 502 && code <= 517) {
                out.caption = "Critical Error #" + std::to_string(code - 500);
                out.text = "Out of memory";
                return true;
            }
            return false;
    }
}

// The error of the statement now running. Written and read on the program
// thread only; check_pending tells the script to call the checkpoint.
class ErrorState {
  public:
    explicit ErrorState(ConsoleFlags& flags) : flags_(flags) {}

    bool pending() const { return pending_error_ != 0; }
    int32_t code() const { return pending_error_; }
    void clear() { pending_error_ = 0; }

    // raise_error: keeps the first code of a statement; 0 or below becomes 5.
    // A critical code goes to on_critical, which shows its message and ends
    // the process (tests install a handler that records it instead).
    int32_t raise(int32_t code) {
        CriticalError critical;
        if (critical_error_for(code, critical)) {
            if (on_critical) {
                on_critical(critical);
            }
            return code;
        }
        if (pending_error_ != 0) {
            return pending_error_;
        }
        if (code <= 0) {
            code = kIllegalFunctionCall;
        }
        pending_error_ = code;
        flags_.check_pending.store(1);
        return code;
    }

    uint32_t error_line = 0;
    std::function<void(const CriticalError&)> on_critical;

  private:
    ConsoleFlags& flags_;
    int32_t pending_error_ = 0;
};
