#pragma once

// The real time of the script's loops. The script counts passes and turns
// exactly; the pacer only decides when the next one may start. The real
// program uses a deadline-based pacer; tests and benchmarks one that never
// waits. Nothing else in the script knows which it has.
enum class PaceLoop {
    kFightPass,  // 1/101 s per pass: a displayed second of the round clock
    kCountTurn,  // 1/3001 s per turn: one count step a second
    kBusyWait,   // 30 us per turn of a wait on work_counter
    kMenuPass,   // 100 passes a second on the boxer menu and creation screen (at most 200)
};

class Pacer {
  public:
    virtual ~Pacer() = default;
    // A new loop starts (a new round, a new count, a new busy wait): the next
    // pass is timed from now.
    virtual void begin(PaceLoop loop) = 0;
    // Called before every pass or turn of the loop. True when it slept
    // before letting the pass start.
    virtual bool pass(PaceLoop loop) = 0;
};

class NoWaitPacer : public Pacer {
  public:
    void begin(PaceLoop) override {}
    bool pass(PaceLoop) override { return false; }
};
