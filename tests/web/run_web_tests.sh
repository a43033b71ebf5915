#!/usr/bin/env bash
# Browser tests: the web preset's site in headless Chromium, and its main
# cases (the opening screens, a whole game, the second load offline, the
# storage, the hidden tab and the browser's shortcuts) in firefox-esr.
#
#   tests/web/run_web_tests.sh [--only NAME ...] [--engine chromium|firefox]
#
# Builds the web preset (Debian's emscripten), installs the pinned
# puppeteer-core (npm ci, tests/web/package-lock.json), serves the site with
# tools/serve_web.py on a free port of 127.0.0.1 and plays it in
# /usr/bin/chromium (CHROMIUM overrides) and /usr/bin/firefox-esr (FIREFOX): the opening screens, the main event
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

source "$(dirname "$0")/serve_site.sh"

# The desktop program, when built, replays the browser's recordings.
if [ -z "${BOXING_DESKTOP:-}" ] && [ -x "$repo/build/test/boxing" ]; then
    export BOXING_DESKTOP="$repo/build/test/boxing"
fi
node "$here/web_tests.mjs" "$url" "$probe_url" "$@"
