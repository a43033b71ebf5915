#include <benchmark/benchmark.h>

#include <string>

#include "console/console_flags.h"
#include "console/runtime_error.h"
#include "console/screen.h"
#include "screen/number_format.h"
#include "screen/print_list.h"
#include "screen/text.h"

namespace {

struct TextBenchScreen {
    TextBenchScreen() { screen.set_screen_mode(12, 0, 0, 0, 1); }
    ConsoleFlags flags;
    ErrorState errors{flags};
    Screen screen{errors, flags};
};

void put_cursor(ScreenPage& page, int row, int column) {
    page.cursor_row = static_cast<int16_t>(row);
    page.cursor_column = static_cast<int16_t>(column);
    page.holding_cursor = 0;
}

// One full 80-column row of glyphs, the cursor held on column 80 afterwards.
void BM_PrintFullRow(benchmark::State& state) {
    TextBenchScreen text;
    const std::string row(80, 'W');
    for (auto _ : state) {
        put_cursor(text.screen.active(), 5, 1);
        print_text(text.screen, row, false);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 80);
}
BENCHMARK(BM_PrintFullRow);

// One scroll of the print view: a line end on its last row.
void BM_ScrollPrintView(benchmark::State& state) {
    TextBenchScreen text;
    for (auto _ : state) {
        put_cursor(text.screen.active(), 29, 1);
        new_line(text.screen);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 28 * 16 * 640);
}
BENCHMARK(BM_ScrollPrintView);

// A typical statement of the fight panel: a label and a number.
void BM_PrintListLabelAndNumber(benchmark::State& state) {
    TextBenchScreen text;
    float value = 87.0f;
    for (auto _ : state) {
        put_cursor(text.screen.active(), 3, 1);
        print(text.screen, {"HEALTH-", value});
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PrintListLabelAndNumber);

void BM_NumberToText(benchmark::State& state) {
    float value = 3.14159265f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(number_to_text(value));
    }
}
BENCHMARK(BM_NumberToText);

}  // namespace
