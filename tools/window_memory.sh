#!/usr/bin/env bash
# The real game's memory in the window: one whole session under Xvfb, played
# with xdotool, its resident size read from /proc every half second and its
# peak from /usr/bin/time -v.
#
#   tools/window_memory.sh BUILD_DIR/boxing [DIFFICULTY]
#
# The player types the difficulty, takes the first boxer and then presses a
# key about every 0.3 s until the game ends: arrows during the rounds, which
# also answer the round breaks, the decision, the winner and "Press any key
# to continue". DIFFICULTY 7 (the default) plays nine full rounds of a minute
# each with no damage, about ten minutes; 0 ends every round at once.
#
# Prints the resident size at the start of round 1 and at the end of round
# 9 (the round breaks are found from the window's pixels: the fight picture
# has the yellow mouth of the head in the middle), the lowest and highest
# sizes during the fight, and the peak of the whole session. Judges nothing.
set -euo pipefail

game=${1:?usage: $0 BUILD_DIR/boxing [DIFFICULTY]}
difficulty=${2:-7}
work=$(mktemp -d)
xvfb_pid=""
time_pid=""

cleanup() {
    if [ -n "$time_pid" ] && kill -0 "$time_pid" 2> /dev/null; then
        kill "$time_pid" 2> /dev/null || true
    fi
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2> /dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3> "$work/display" 2> "$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.05
done
DISPLAY=":$(cat "$work/display")"
export DISPLAY
unset SDL_VIDEODRIVER

/usr/bin/time -v -o "$work/time" "$game" > "$work/stdout" 2> "$work/stderr" &
time_pid=$!
pid=""
for _ in $(seq 100); do
    pid=$(pgrep -P "$time_pid" | head -1 || true)
    [ -n "$pid" ] && break
    sleep 0.05
done
[ -n "$pid" ] || { echo "the game did not start"; exit 1; }

window=""
for _ in $(seq 200); do
    window=$(xdotool search --pid "$pid" --name '^Untitled$' 2> /dev/null | head -1 || true)
    [ -n "$window" ] && break
    sleep 0.05
done
[ -n "$window" ] || { echo "no window"; exit 1; }
xdotool windowfocus --sync "$window" 2> /dev/null || xdotool windowfocus "$window"

rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" 2> /dev/null || true; }

# 1 when the window shows the fight picture: the yellow of its mouth.
in_fight() {
    local colour
    colour=$(import -window "$window" -crop 1x1+320+230 -depth 8 txt:- 2> /dev/null |
        awk 'NR == 2 {print $3}')
    [ "$colour" = "#FFFF55" ] && echo 1 || echo 0
}

sleep 1
xdotool type --delay 100 "$difficulty"
xdotool key Return
sleep 1
xdotool key Return  # the first boxer
sleep 1

keys=(Right Left Up Down)
key_count=0
start=$(date +%s.%N)
: > "$work/samples"
while kill -0 "$pid" 2> /dev/null; do
    xdotool key "${keys[$((key_count % 4))]}" 2> /dev/null || true
    key_count=$((key_count + 1))
    rss=$(rss_kb)
    [ -n "$rss" ] || break
    # A screenshot every few keys is enough to find the rounds.
    if [ $((key_count % 3)) -eq 0 ]; then
        fight=$(in_fight)
    else
        fight=-1
    fi
    echo "$(date +%s.%N) $rss $fight" >> "$work/samples"
    sleep 0.3
done
wait "$time_pid" || true
time_pid=""
code=$(awk -F': ' '/Exit status/ {print $2}' "$work/time")

awk -v start="$start" '
    $3 == 1 { if (first == "") { first = NR; first_rss = $2; first_t = $1 } last = NR; last_rss = $2; last_t = $1 }
    { rss[NR] = $2; t[NR] = $1 }
    END {
        if (first == "") { print "no fight picture seen"; exit }
        low = high = rss[first]
        for (k = first; k <= last; ++k) { if (rss[k] < low) low = rss[k]; if (rss[k] > high) high = rss[k] }
        printf "first fight picture at %.0f s: VmRSS %d kB\n", first_t - start, first_rss
        printf "last fight picture at %.0f s:  VmRSS %d kB (growth %d kB)\n", last_t - start, last_rss, last_rss - first_rss
        printf "during the fight: lowest %d kB, highest %d kB (%d samples)\n", low, high, last - first + 1
    }' "$work/samples"
echo "keys sent: $key_count; exit code: $code"
awk -F': ' '/Maximum resident set size/ {print "peak of the session (time -v): " $2 " kB"}
    /Elapsed \(wall clock\)/ {print "session length: " $2}' "$work/time"
if [ -s "$work/stderr" ]; then
    echo "standard error:"
    head -20 "$work/stderr"
fi
