#!/usr/bin/env bash
# Builds and runs every test: the unit and script tests in a normal build,
# again under AddressSanitizer + UndefinedBehaviorSanitizer and under
# ThreadSanitizer, the benchmarks' smoke run, the pacer's quick figures, one
# headless whole game's memory figures and its valgrind run, the window
# tests under Xvfb (the whole-game ones also against the ThreadSanitizer
# build), the browser build in headless Chromium, and the package tests (the
# .deb, its files and validators).
set -euo pipefail
cd "$(dirname "$0")/.."
# Every group: the package tests build the .deb, and the browser build's
# tests belong to the whole test command too.
tools/install_packages.sh build test package web
# JOBS caps the build and test jobs on a machine shared with others.
jobs=${JOBS:-$(nproc)}

build_and_test() {
    local dir=$1
    shift
    cmake -S . -B "$dir" "$@" > /dev/null
    cmake --build "$dir" -j"$jobs"
    ctest --test-dir "$dir" -j"$jobs" --output-on-failure
}

echo "== normal build"
build_and_test build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo
echo "== address and undefined-behaviour sanitizers"
build_and_test build/asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBOXING_SANITIZE=address -DBOXING_BENCH=OFF
echo "== thread sanitizer"
build_and_test build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBOXING_SANITIZE=thread -DBOXING_BENCH=OFF

echo "== fuzz targets, twenty seconds each (clang and libFuzzer)"
cmake -S . -B build/fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DBOXING_FUZZ=ON -DBOXING_BENCH=OFF > /dev/null
cmake --build build/fuzz -j"$jobs" --target input_check_fuzz line_input_fuzz recording_reader_fuzz \
    settings_merge_fuzz
ctest --test-dir build/fuzz -j"$jobs" -R '^Fuzz\.' --output-on-failure

echo "== benchmarks, one short run each"
if [ -x build/test/bench/boxing_bench ]; then
    build/test/bench/boxing_bench --benchmark_min_time=0.001 > /dev/null
    echo "benchmarks ran"
fi
if [ -x build/test/bench/pace_figures ]; then
    build/test/bench/pace_figures --quick
fi

if [ -x build/test/bench/headless_game ]; then
    echo "== one headless whole game: resident size by round, then valgrind"
    build/test/bench/headless_game --judge 7
    valgrind -q --leak-check=full --errors-for-leak-kinds=definite,indirect,possible \
        --error-exitcode=1 build/test/bench/headless_game 7 > /dev/null
    echo "valgrind: no leak, no invalid access"
fi

if [ -x tests/window/run_window_tests.sh ]; then
    echo "== window tests"
    tests/window/run_window_tests.sh build/test/boxing
    echo "== the whole game in the window under ThreadSanitizer: a report fails the case"
    TSAN_OPTIONS="suppressions=$PWD/tests/window/tsan.supp" python3 tests/window/window_tests.py \
        build/tsan/boxing --sanitized --only fight_at_difficulty_0 \
        --only fight_at_difficulty_6_without_keys
fi
echo "== the game in headless Chromium (the web preset)"
BOXING_DESKTOP=build/test/boxing tests/web/run_web_tests.sh
echo "== package tests"
tests/package/run_package_tests.sh build/package
echo "all tests passed"
