#pragma once

#include <array>
#include <csignal>

// The signals that end the program from outside. SIGTERM, SIGINT and SIGHUP
// (the terminal that started the game went away) ask for the same orderly
// stop as closing the window; SIGPIPE is ignored, so that a closed pipe on
// standard output or error cannot kill the game. Every other signal keeps its
// default: SIGQUIT still ends the program with a core dump.
//
// A stop signal that is already ignored when the program starts stays
// ignored: whoever started the game asked for that (nohup, a background job
// of a shell without job control).
//
// The handlers only note the signal in an atomic word; the host loop and
// every wait on a file look at it. main makes one first thing, so that no
// stop signal finds the default action in place while the program starts,
// and keeps it to the process's end, so that none finds it while the
// program exits either (a storm of them would otherwise kill the process
// after its orderly stop); the host's own one inside it sees a signal that
// came before it. Any other puts the dispositions it found back when it
// goes.
class StopSignals {
  public:
    enum class Scope {
        kScoped,        // the dispositions found come back when it goes
        kUntilTheExit,  // its handlers stay until the process ends
    };
    explicit StopSignals(Scope scope = Scope::kScoped);
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The last stop signal received, 0 while none has come.
    int received() const;

  private:
    static constexpr std::array<int, 4> kHandled = {SIGTERM, SIGINT, SIGHUP, SIGPIPE};
    std::array<struct sigaction, kHandled.size()> previous_{};
    Scope scope_;
};
