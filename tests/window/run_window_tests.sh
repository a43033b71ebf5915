#!/usr/bin/env bash
# Window tests: the real window under Xvfb.
#
#   tests/window/run_window_tests.sh BUILD_DIR/boxing [SECONDS]
#
# 1. The game: a window titled "Untitled" of 640x480 once the game has set
#    mode 12; the process's CPU use over SECONDS (default 10) while the
#    program thread waits (reported against its goal of under 2% of one
#    core; a spin fails); closing the window ends it with exit code 0
#    within a second.
# 2. The window probe (a disabled test in BUILD_DIR/tests/sdl12_tests): the
#    window is 640x400 at the first refresh (start-up text page) and 640x480
#    after set_screen_mode(12); keys sent with xdotool reach the KeyBuffer
#    (and a held key repeats); an error dialog is drawn over the page, and
#    closing the window while it is open ends the program with exit code 0
#    within a second.
# 3. window_tests.py: every suite in suites/, side by side: the whole
#    program played as a person plays it, from the difficulty screen to
#    "Press any key to continue", closing the window, Ctrl+Break and the stop
#    signals at many moments, key floods and bad typed input, with the
#    processor and memory figures; Print Screen, the bell's tone, the
#    window's scale and the remembered settings; keys pressed during counts
#    and banners, and recordings played back in the window; the window on
#    other desktops (factor 2 on 1920x1080, a resize, an uncovered window,
#    Alt+Enter, a 320x240 desktop, 8-bit and 16-bit displays, the processor
#    use at factor 2, the memory at factor 4). Each session is recorded and
#    replayed headless against what the window showed
#    (windowlib/replay_checks.py).
# Every run gets a home and configuration folder of its own, never the
# user's.
set -euo pipefail

game=${1:?usage: $0 BUILD_DIR/boxing [SECONDS]}
seconds=${2:-10}
host_tests="$(dirname "$game")/tests/sdl12_tests"
here="$(cd "$(dirname "$0")" && pwd)"
work=$(mktemp -d)
xvfb_pid=""
failures=0

cleanup() {
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2> /dev/null || true
    fi
    [ -n "${KEEP_WORK:-}" ] && echo "kept $work" || rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

now_ms() { date +%s%3N; }

# A free display of its own, chosen by Xvfb. Without -noreset the server
# resets when the game's window closes, and the probe started next can find
# no display while it does.
Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp 3> "$work/display" 2> "$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.05
done
export DISPLAY=":$(cat "$work/display")"
unset SDL_VIDEODRIVER
mkdir -p "$work/home"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"

# The id of the window titled "Untitled" of process $1, waiting up to 10 s
# or until the process ends.
find_window() {
    local pid=$1
    for _ in $(seq 200); do
        local id
        id=$(xdotool search --pid "$pid" --name '^Untitled$' 2> /dev/null | head -1 || true)
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        kill -0 "$pid" 2> /dev/null || return 1
        sleep 0.05
    done
    return 1
}

# Starts "$@" in the background with its output in file $1 and waits for its
# window: sets started_pid and window_id, or returns 1. A program that found
# no display (it says so and ends) is started once more, since that is the X
# server's doing and not the program's.
start_with_window() {
    local out=$1
    shift
    for attempt in 1 2; do
        "$@" > "$out" 2>&1 &
        started_pid=$!
        if window_id=$(find_window "$started_pid"); then
            return 0
        fi
        if kill -0 "$started_pid" 2> /dev/null || ! grep -q 'no display' "$out"; then
            return 1
        fi
        wait "$started_pid" || true
        echo "(attempt $attempt found no display: $(xdpyinfo > /dev/null 2>&1 && echo 'it answers now' || echo 'it does not answer'))"
        sleep 0.5
    done
    return 1
}

window_size() {
    xwininfo -id "$1" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}'
}

# Waits up to 5 s for window $1 to be $2 (WIDTHxHEIGHT).
expect_size() {
    local id=$1 want=$2 size=""
    for _ in $(seq 100); do
        size=$(window_size "$id")
        [ "$size" = "$want" ] && return 0
        sleep 0.05
    done
    fail "window is $size, expected $want ($3)"
    return 1
}

# Closes window $2 of process $1 and checks that it ends with code 0 within a second.
close_and_expect_exit() {
    local pid=$1 id=$2 what=$3
    "$here/close_window.py" "$id"
    local start
    start=$(now_ms)  # the close request has been flushed to the X server
    local code=0
    for _ in $(seq 100); do
        kill -0 "$pid" 2> /dev/null || break
        sleep 0.02
    done
    if kill -0 "$pid" 2> /dev/null; then
        fail "$what still running 2 s after the window was closed"
        kill "$pid"
    fi
    wait "$pid" || code=$?
    local took=$(($(now_ms) - start))
    echo "$what: closed, exit code $code after $took ms"
    [ "$code" -eq 0 ] || fail "$what ended with exit code $code"
    [ "$took" -le 1000 ] || fail "$what took $took ms to end after the close"
}

cpu_ticks() {
    # utime + stime of process $1, after the command name (which may hold blanks).
    sed 's/.*) //' "/proc/$1/stat" | awk '{print $12 + $13}'
}

echo "== the game ($game)"
if start_with_window "$work/game.out" "$game"; then
    game_pid=$started_pid id=$window_id
    expect_size "$id" 640x480 "after set_screen_mode(12)" || true
    ticks_per_second=$(getconf CLK_TCK)
    sleep 2  # start-up work done, the first frames shown
    before=$(cpu_ticks "$game_pid")
    sleep "$seconds"
    after=$(cpu_ticks "$game_pid")
    percent=$(awk -v t=$((after - before)) -v hz="$ticks_per_second" -v s="$seconds" \
        'BEGIN {printf "%.2f", 100 * t / hz / s}')
    # The figure is the goal (under 2 %); a shared machine can push one
    # reading over it, so only a wait that plainly spins fails the test.
    echo "the game: CPU use while waiting: $percent% of one core over $seconds s (goal under 2%)"
    awk -v p="$percent" 'BEGIN {exit !(p < 5)}' || fail "CPU use $percent% while waiting: a spin?"
    close_and_expect_exit "$game_pid" "$id" "the game"
else
    fail "no window titled Untitled from the game"
    kill "$started_pid" 2> /dev/null || true
fi

echo "== the window probe ($host_tests)"
if start_with_window "$work/probe.out" \
    "$host_tests" --gtest_also_run_disabled_tests --gtest_filter='WindowProbe.*'; then
    probe_pid=$started_pid id=$window_id
    expect_size "$id" 640x400 "the start-up text page at the first refresh" || true
    xdotool windowfocus --sync "$id" 2> /dev/null || xdotool windowfocus "$id"
    xdotool mousemove --window "$id" 100 100
    xdotool key space
    expect_size "$id" 640x480 "after set_screen_mode(12)" || true
    # A quick Enter then Left, then Right held for a second.
    xdotool key a shift+b Return Left
    sleep 0.3
    xdotool keydown Right
    sleep 1
    xdotool keyup Right
    sleep 0.3
    # Error 5 with its dialog over the page: the caption bar is blue.
    xdotool key e
    sleep 0.5
    caption=$(import -window "$id" -crop 1x1+320+185 -depth 8 txt:- 2> /dev/null |
        grep -o '#[0-9A-Fa-f]\{6\}' | head -1)
    [ "$caption" = "#0000AA" ] || fail "no dialog caption bar at 320,185 (found $caption)"
    close_and_expect_exit "$probe_pid" "$id" "the probe (closed on the error dialog)"
    # (character, scan) of each key: space, a, Shift+B, Enter, Left; then
    # Right and its repeats: after 500 ms, every 30 ms.
    expected=$'key 32 57\nkey 97 30\nkey 66 48\nkey 13 28\nkey 0 75\nkey 101 18'
    got=$(grep '^key ' "$work/probe.out" | grep -v '^key 0 77$' || true)
    rights=$(grep -c '^key 0 77$' "$work/probe.out" || true)
    echo "the probe: Right held for a second gave $rights entries"
    if [ "$rights" -lt 10 ] || [ "$rights" -gt 25 ]; then
        fail "Right held for a second gave $rights entries, expected about 17"
    fi
    if [ "$got" != "$expected" ]; then
        fail "KeyBuffer entries differ"
        echo "expected:"
        echo "$expected"
        echo "got:"
        echo "$got"
    fi
    grep -q '^ended' "$work/probe.out" || fail "the probe's host did not end its run"
    if grep -q '^answered' "$work/probe.out"; then
        fail "the script went on after the window was closed on its dialog"
    fi
else
    fail "no window titled Untitled from the probe"
    kill "$started_pid" 2> /dev/null || true
fi
echo "== the whole program as a person plays it, every suite (window_tests.py)"
python3 "$here/window_tests.py" "$game" || fail "the window test suites"

if [ "$failures" -ne 0 ]; then
    echo "--- probe output"
    cat "$work/probe.out" || true
    echo "--- game output"
    cat "$work/game.out" || true
    echo "--- Xvfb log"
    cat "$work/xvfb.log" || true
    echo "window tests: $failures failed"
    exit 1
fi
echo "window tests passed"
