#!/usr/bin/env bash
# The browser build's figures beside the desktop program's, in one run.
#
#   tests/web/run_web_figures.sh [DESKTOP_BUILD_DIR/boxing] [--screenshot FILE]
#
# Builds the web preset, serves the site on a free port of 127.0.0.1 and
# prints web_figures.mjs's figures (first frame, bytes of a first visit, the
# pacer's 10 ms sleep, a round's processor use at factor 2); then, given the
# desktop program, its processor use in a round at the same size
# (desktop_round_cpu.py, under Xvfb), and the time from a key to the first
# pixel it changes, in the browser and on the desktop by turns in each of
# three runs (bench/input_latency.py --browser; about four minutes).
set -euo pipefail

desktop=""
if [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; then
    desktop=$1
    shift
fi
source "$(dirname "$0")/serve_site.sh"

node "$here/web_figures.mjs" "$url" "$probe_url" "$@"
if [ -n "$desktop" ]; then
    python3 "$here/desktop_round_cpu.py" "$desktop" 3
    python3 "$repo/bench/input_latency.py" "$desktop" --keyboard-only --presses 40 --runs 3 \
        --browser "$url"
fi
