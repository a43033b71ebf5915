#!/usr/bin/env bash
# Browser tests: the web preset's site in headless Chromium, and its main
# cases (the opening screens, a whole game, the second load offline, the
# storage, the hidden tab and the browser's shortcuts) in firefox-esr.
#
#   tests/web/run_web_tests.sh [--only NAME ...] [--engine chromium|firefox]
#
# Builds the web preset (Debian's emscripten) with the tests' probe site,
# installs the pinned puppeteer-core (npm ci, tests/web/package-lock.json),
# serves both sites with tools/serve_web.py on free ports of 127.0.0.1 and
# plays them in /usr/bin/chromium (CHROMIUM overrides) over the DevTools
# protocol and in /usr/bin/firefox-esr (FIREFOX) over WebDriver BiDi: the
# opening screens, the main event and the fight's first second against the
# reference images, a whole game, a name typed on German and French layouts,
# the picture's fit and the page's controls beside it, the keys the game
# takes from the browser and the shortcuts it leaves, the bell, screenshots,
# recordings (one made in the browser replayed headless by the desktop
# program at BOXING_DESKTOP, default build/test/boxing when built; one made
# on the desktop replayed in the browser), the round clock against real time
# and held while the tab is hidden, storage blocked or full, files that are
# not recordings, the messages for a server without the headers, plain http
# from another address and a frame of another site, the service worker's
# headers, a deploy in progress and the second load offline; every test
# fails on a console error, an unhandled rejection or a blocked main thread.
set -euo pipefail

source "$(dirname "$0")/serve_site.sh"

# The desktop program, when built, replays the browser's recordings.
if [ -z "${BOXING_DESKTOP:-}" ] && [ -x "$repo/build/test/boxing" ]; then
    export BOXING_DESKTOP="$repo/build/test/boxing"
fi
node "$here/web_tests.mjs" "$url" "$probe_url" "$@"
