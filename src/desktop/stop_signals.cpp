// The stop signals: handlers that note SIGTERM, SIGINT and SIGHUP for the host
// loop, and SIGPIPE ignored.
#include "desktop/stop_signals.h"

#include <atomic>

namespace {

// A signal handler has no way to reach an object: the one word it writes is
// process-wide. StopSignals clears it when it installs the handlers.
std::atomic<int> received_signal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the handler's store must be lock-free");

extern "C" void note_stop_signal(int signal_number) {
    received_signal.store(signal_number, std::memory_order_relaxed);
}

}  // namespace

StopSignals::StopSignals(Scope scope) : scope_(scope) {
    bool outermost = true;
    for (size_t index = 0; index < kHandled.size(); ++index) {
        sigaction(kHandled[index], nullptr, &previous_[index]);
        outermost = outermost && previous_[index].sa_handler != &note_stop_signal;
    }
    // Inside another StopSignals (main's, made first thing) a signal that
    // came before is kept for this one to see.
    if (outermost) {
        received_signal.store(0);
    }
    for (size_t index = 0; index < kHandled.size(); ++index) {
        const int signal_number = kHandled[index];
        if (previous_[index].sa_handler == SIG_IGN) {
            continue;
        }
        struct sigaction action {};
        sigemptyset(&action.sa_mask);
        if (signal_number == SIGPIPE) {
            action.sa_handler = SIG_IGN;
        } else {
            action.sa_handler = &note_stop_signal;
            // Library calls that a signal interrupts go on instead of
            // failing; every wait looks at the word at least every 50 ms.
            action.sa_flags = SA_RESTART;
        }
        sigaction(signal_number, &action, nullptr);
    }
}

StopSignals::~StopSignals() {
    if (scope_ == Scope::kUntilTheExit) {
        return;
    }
    for (size_t index = 0; index < kHandled.size(); ++index) {
        sigaction(kHandled[index], &previous_[index], nullptr);
    }
}

int StopSignals::received() const {
    return received_signal.load(std::memory_order_relaxed);
}
