// The timer thread's scan of the timed-event slots.
#include "host/timed_events.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "console/host_duties.h"

bool scan_slots(std::vector<TimedEventSlot>& slots, double now) {
    bool fired = false;
    for (TimedEventSlot& slot : slots) {
        if (!slot.present || slot.handler == 0 || !slot.on || slot.pending ||
            now - slot.last <= slot.interval) {
            continue;
        }
        slot.last += slot.interval;
        if (std::fabs(now - slot.last) >= slot.interval) {
            slot.last = now;
        }
        slot.pending = true;
        fired = true;
    }
    return fired;
}

bool any_slot_armed(const std::vector<TimedEventSlot>& slots) {
    for (const TimedEventSlot& slot : slots) {
        if (slot.present && slot.handler != 0 && slot.on) {
            return true;
        }
    }
    return false;
}

void TimedEventScan::run(Clock& clock, ConsoleFlags& flags) {
    std::vector<TimedEventSlot> slots(1);
    slots[0].present = true;
    int scans = 0;
    for (;;) {
        if (scan_slots(slots, clock.ticks() * 0.001)) {
            flags.check_pending.store(1);
        }
        // Three scans out of four yield; the fourth sleeps a millisecond.
        // With no slot armed (the game arms none) nothing can fire, and that
        // rhythm would wake the thread a thousand times a second for nothing:
        // it then waits for the stop order instead, looking at the slots
        // again every second.
        if (!any_slot_armed(slots)) {
            std::unique_lock<std::mutex> lock(stop_mutex_);
            stop_signal_.wait_for(lock, std::chrono::milliseconds(kIdleScanDelay),
                                  [&] { return flags.stop_ordered.load() != 0; });
        } else if (++scans == 4) {
            scans = 0;
            clock.delay(1);
        } else {
            std::this_thread::yield();
        }
        if (flags.stop_ordered.load() != 0) {
            flags.threads_stopped.fetch_or(2);
            return;
        }
    }
}

void TimedEventScan::order_stop(ConsoleFlags& flags) {
    {
        std::lock_guard<std::mutex> lock(stop_mutex_);
        ::order_stop(flags);
    }
    stop_signal_.notify_all();
}
