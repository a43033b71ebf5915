#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "console/clock.h"
#include "console/console_flags.h"

// One timed-event slot of the timer thread. The game arms none: start-up
// makes slot 0, present with no handler.
struct TimedEventSlot {
    bool present = false;
    uint32_t handler = 0;
    bool on = false;
    bool pending = false;
    double interval = 0.0;
    double last = 0.0;
};

// Marks the slots whose interval has passed by now (seconds) as pending;
// true when any did.
bool scan_slots(std::vector<TimedEventSlot>& slots, double now);
bool any_slot_armed(const std::vector<TimedEventSlot>& slots);

// The timer thread's work: it scans the timed-event slots until the stop
// order, and then marks itself stopped (threads_stopped bit 2). The platform
// gives it a thread; stop_ordered wakes it.
class TimedEventScan {
  public:
    static constexpr uint32_t kIdleScanDelay = 1000;

    // The timer thread's whole run.
    void run(Clock& clock, ConsoleFlags& flags);
    // Host thread, at shutdown: the stop order, waking an idle scan.
    void order_stop(ConsoleFlags& flags);

  private:
    std::mutex stop_mutex_;
    std::condition_variable stop_signal_;
};
