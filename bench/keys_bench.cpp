// The keyboard's costs on both threads: one key event through the
// translation into the ring and out again, read_key on an empty ring with
// the program's own clock (after a pass that ran at once, and after one
// that the pacer slept before), and the checkpoint the script passes after
// every statement.
#include <benchmark/benchmark.h>

#include "console/checkpoint.h"
#include "console/key_input.h"
#include "console/keyboard.h"
#include "host/headless.h"
#include "platform/sdl12/sdl_clock.h"

namespace {

void BM_KeyDownToReadKey(benchmark::State& state) {
    // Its yields cost nothing, so that only the translation's own work is
    // measured.
    HeadlessClock clock;
    HeadlessDialogs dialogs;
    Console console{clock, dialogs};
    Keyboard keyboard{console};
    keyboard.key_down(sdl_key::kLeftShift, 0);
    for (auto _ : state) {
        keyboard.key_down('a', 'A');
        keyboard.key_up('a');
        benchmark::DoNotOptimize(read_key(console));
    }
}
BENCHMARK(BM_KeyDownToReadKey);

// read_key's yield on the real clock: a sched_yield.
void BM_ReadKeyEmpty(benchmark::State& state) {
    SdlClock clock;
    HeadlessDialogs dialogs;
    Console console{clock, dialogs};
    for (auto _ : state) {
        benchmark::DoNotOptimize(read_key(console));
    }
}
BENCHMARK(BM_ReadKeyEmpty);

// The fight pass's read_key as the real pacer leaves it: right after a sleep.
void BM_ReadKeyEmptyAfterPacerSleep(benchmark::State& state) {
    SdlClock clock;
    HeadlessDialogs dialogs;
    Console console{clock, dialogs};
    for (auto _ : state) {
        console.just_slept = true;
        benchmark::DoNotOptimize(read_key(console));
    }
}
BENCHMARK(BM_ReadKeyEmptyAfterPacerSleep);

void BM_CheckpointNothingPending(benchmark::State& state) {
    HeadlessClock clock;
    HeadlessDialogs dialogs;
    Console console{clock, dialogs};
    uint32_t line = 0;
    for (auto _ : state) {
        checkpoint(console, ++line);
    }
}
BENCHMARK(BM_CheckpointNothingPending);

}  // namespace
