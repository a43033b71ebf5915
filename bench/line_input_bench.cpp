#include <benchmark/benchmark.h>

#include <string>

#include "console/clock.h"
#include "host/headless.h"
#include "input/line_input.h"

namespace {

// One typed line of `length` characters taken back with as many Backspaces:
// each deletion restores the page from its copy and reprints the line.
void type_and_delete(benchmark::State& state, bool deleting) {
    size_t length = static_cast<size_t>(state.range(0));
    std::string keys(length, 'x');
    if (deleting) {
        keys += std::string(length, '\b');
    }
    keys += '\r';
    // The clock's sleeps cost nothing and hand over the next key.
    HeadlessClock clock;
    HeadlessDialogs dialogs;
    Console console(clock, dialogs);
    size_t next = 0;
    clock.on_delay = [&] {
        if (clock.last_delay != 0 && console.keys.empty() && next < keys.size()) {
            console.keys.push(static_cast<uint8_t>(keys[next++]), 0);
        }
    };
    console.screen.set_screen_mode(12, 0, 0, 0, 1);
    std::string name;
    InputTarget target = InputTarget::text(&name);
    for (auto _ : state) {
        next = 0;
        auto& page = console.screen.active();
        page.cursor_row = 10;
        page.cursor_column = 1;
        input_values(console, {&target, 1}, false);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * keys.size()));
}

}  // namespace

static void BM_TypeLine(benchmark::State& state) {
    type_and_delete(state, false);
}
BENCHMARK(BM_TypeLine)->Arg(10)->Arg(100);

static void BM_TypeAndDeleteLine(benchmark::State& state) {
    type_and_delete(state, true);
}
BENCHMARK(BM_TypeAndDeleteLine)->Arg(10)->Arg(100);
