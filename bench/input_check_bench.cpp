#include <benchmark/benchmark.h>

#include <string>

#include "input/input_check.h"

// The check that runs after every keystroke, on the longest lines a user can
// type: a 255-character name and a long number.
static void BM_ValidateLongName(benchmark::State& state) {
    std::string name;
    InputTarget target = InputTarget::text(&name);
    std::string line(255, 'x');
    for (auto _ : state) {
        benchmark::DoNotOptimize(validate_input_line(line, {&target, 1}, false));
    }
}
BENCHMARK(BM_ValidateLongName);

static void BM_ValidateSingle(benchmark::State& state) {
    float value = 0;
    InputTarget target = InputTarget::single(&value);
    std::string line = "-3.4028234E38";
    for (auto _ : state) {
        benchmark::DoNotOptimize(validate_input_line(line, {&target, 1}, false));
    }
}
BENCHMARK(BM_ValidateSingle);

static void BM_ValidateLongInteger(benchmark::State& state) {
    float value = 0;
    InputTarget target = InputTarget::single(&value);
    std::string line = "340282300000000000000000000000000000000";
    for (auto _ : state) {
        benchmark::DoNotOptimize(validate_input_line(line, {&target, 1}, false));
    }
}
BENCHMARK(BM_ValidateLongInteger);
