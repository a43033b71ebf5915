#!/usr/bin/env bash
# Browser tests: the web preset's site in headless Chromium.
#
#   tests/web/run_web_tests.sh [--only NAME ...]
#
# Builds the web preset (Debian's emscripten), installs the pinned
# puppeteer-core (npm ci, tests/web/package-lock.json), serves the site with
# tools/serve_web.py on a free port of 127.0.0.1 and plays it in
# /usr/bin/chromium (CHROMIUM overrides): the opening screens, the main event
# and the fight's first second against the reference images, a whole game,
# a name typed on German and French layouts, the picture's fit, the keys the
# game takes from the browser, the bell, screenshots, recordings (one made in
# the browser replayed headless by the desktop program at BOXING_DESKTOP,
# default build/test/boxing when built; one made on the desktop replayed in
# the browser), the round clock against real time, the page's message
# without the headers, the service worker's
# headers and the second load offline; every test fails on a console error
# or an unhandled rejection.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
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
cmake --build --preset web -j4

(cd "$here" && npm ci --no-audit --no-fund --loglevel=error)

python3 "$repo/tools/serve_web.py" "$repo/build/web/site" --port 0 > "$work/server.out" &
server_pid=$!
for _ in $(seq 100); do
    [ -s "$work/server.out" ] && break
    sleep 0.05
done
url=$(head -n 1 "$work/server.out")
[ -n "$url" ] || { echo "FAIL: the server did not start"; exit 1; }

# The desktop program, when built, replays the browser's recordings.
if [ -z "${BOXING_DESKTOP:-}" ] && [ -x "$repo/build/test/boxing" ]; then
    export BOXING_DESKTOP="$repo/build/test/boxing"
fi
node "$here/web_tests.mjs" "$url" "$@"
