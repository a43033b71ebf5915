// The program thread's key reads and waits: read_key and sleep_seconds.
#include "console/key_input.h"

namespace {

// A timed wait may not reach this far on the millisecond clock: its
// deadline would come too close to the clock's wrap.
constexpr uint64_t kLastDeadline = 4294966296ull;  // 2^32 - 1000
constexpr uint32_t kWaitStep = 32;
constexpr uint32_t kPollingSpan = 64;
constexpr uint32_t kPollingStep = 1;

bool wait_over(Console& console, bool timed, uint32_t started) {
    bool key_down = console.key_pressed.load() != 0;
    if (console.observer != nullptr) {
        key_down =
            console.observer->wait_ended_by_key(timed, key_down, console.clock.ticks() - started);
    }
    if (console.flags.stop_ordered.load() == 0) {
        return key_down;
    }
    // The host orders the stop before it asks for the checkpoint, so the
    // checkpoint right after this wait could still miss the order and let the
    // script run on for a few statements: the wait asks for it itself, and
    // the program always stops at that same checkpoint.
    console.flags.check_pending.store(1);
    return true;
}

}  // namespace

std::string read_key(Console& console) {
    if (console.errors.pending()) {
        return {};
    }
    // A script that polls the keyboard must not starve the host thread; one
    // that has just slept has given the processor up already.
    if (console.just_slept) {
        console.just_slept = false;
    } else {
        console.clock.delay(0);
    }
    std::optional<KeyEntry> entry;
    if (auto taken = console.keys.pop()) {
        entry = KeyEntry{taken->first, taken->second};
    }
    if (console.observer != nullptr) {
        entry = console.observer->key_taken(entry);
    }
    if (!entry) {
        return {};
    }
    const auto [character, scan] = *entry;
    if (character != 0 || scan == 0) {
        return std::string(1, static_cast<char>(character));
    }
    return std::string{'\0', static_cast<char>(scan)};
}

void sleep_seconds(Console& console, int32_t seconds, bool given) {
    if (console.errors.pending()) {
        return;
    }
    console.key_pressed.store(0);
    if (!given) {
        seconds = 0;
    }
    const uint32_t started = console.clock.ticks();
    if (seconds <= 0) {
        while (!wait_over(console, false, started)) {
            console.clock.delay(kWaitStep);
        }
        return;
    }
    const uint64_t deadline =
        static_cast<uint64_t>(started) + static_cast<uint64_t>(seconds) * 1000;
    if (deadline >= kLastDeadline) {
        console.errors.raise(kOverflow);
        return;
    }
    while (!wait_over(console, true, started)) {
        const uint64_t now = console.clock.ticks();
        if (now < deadline - kPollingSpan) {
            console.clock.delay(kWaitStep);
        } else if (now >= deadline) {
            return;
        } else {
            // The last milliseconds go in 1 ms steps, so that the wait ends on
            // time without spinning a core.
            console.clock.delay(kPollingStep);
        }
    }
}
