#!/usr/bin/env bash
# The browser build's figures beside the desktop program's, in one run.
#
#   tests/web/run_web_figures.sh [DESKTOP_BUILD_DIR/boxing] [--screenshot FILE]
#
# Builds the web preset, serves the site on a free port of 127.0.0.1 and
# prints web_figures.mjs's figures (first frame, bytes of a first visit, the
# pacer's 10 ms sleep, a round's processor use at factor 2); then, given the
# desktop program, its processor use in a round at the same size
# (desktop_round_cpu.py, under Xvfb).
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
desktop=""
if [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; then
    desktop=$1
    shift
fi
work=$(mktemp -d)
server_pid=""
cleanup() {
    if [ -n "$server_pid" ]; then
        kill "$server_pid" 2> /dev/null || true
        wait "$server_pid" 2> /dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

export NODE_PATH=/usr/share/nodejs
cd "$repo"
cmake --preset web > "$work/configure.log" || { cat "$work/configure.log"; exit 1; }
cmake --build --preset web -j4 > "$work/build.log" || { cat "$work/build.log"; exit 1; }
(cd "$here" && npm ci --no-audit --no-fund --loglevel=error > /dev/null)

python3 "$repo/tools/serve_web.py" "$repo/build/web/site" --port 0 > "$work/server.out" &
server_pid=$!
for _ in $(seq 100); do
    [ -s "$work/server.out" ] && break
    sleep 0.05
done
url=$(head -n 1 "$work/server.out")

node "$here/web_figures.mjs" "$url" "$@"
if [ -n "$desktop" ]; then
    python3 "$here/desktop_round_cpu.py" "$desktop" 3
fi
