// The host's duties toward the program thread at each pass.
#include "console/host_duties.h"

#include "console/atomic_byte.h"

bool program_asks_to_end(const ConsoleFlags& flags) {
    return flags.exit_requested.load() != 0 || (flags.threads_stopped.load() & 1) != 0;
}

// The stop is stored before the checkpoint request, so a program thread that sees this request at
// its checkpoint also finds the order.
void order_stop(ConsoleFlags& flags) {
    flags.stop_ordered.store(1);
    flags.check_pending.store(1);
}

void update_tick_count(Console& console, uint32_t ticks) {
    uint32_t ms = console.clock_base.ms_since_midnight(ticks);
    // About 18.2 ticks a second, cut to a whole number: 1000 ms gives 18.
    auto count = static_cast<int64_t>(ms * 0.0182);
    // Low byte first; each byte is stored on its own.
    for (size_t byte = 0; byte < 3; ++byte) {
        AtomicByte(console.memory[LowMemory::kTickCount + byte])
            .store(static_cast<uint8_t>(count >> (8 * byte)), std::memory_order_relaxed);
    }
}

bool begin_host_pass(Console& console, uint32_t ticks) {
    update_tick_count(console, ticks);
    return program_asks_to_end(console.flags);
}

void headless_duties(Console& console) {
    if (begin_host_pass(console, console.clock.ticks())) {
        order_stop(console.flags);
    }
    refresh_done(console.flags);
}
