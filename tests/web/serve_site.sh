# Sourced by the browser scripts beside it: builds the web preset, installs
# the pinned puppeteer-core (npm ci) and serves the site and the tests' probe
# site with tools/serve_web.py on free ports of 127.0.0.1; sets here, repo,
# work (a folder removed at exit), url and probe_url, and stops the servers
# at exit.

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
work=$(mktemp -d)
server_pids=()

cleanup() {
    for pid in "${server_pids[@]}"; do
        kill "$pid" 2> /dev/null || true
        wait "$pid" 2> /dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

export NODE_PATH=/usr/share/nodejs
cd "$repo"
cmake --preset web > "$work/configure.log" || { cat "$work/configure.log"; exit 1; }
cmake --build --preset web -j4

(cd "$here" && npm ci --no-audit --no-fund --loglevel=error)

# serve SITE_DIR NAME: starts a server (in this shell, so that cleanup stops
# it); its address is the first line of $work/NAME.out once it listens.
serve() {
    python3 "$repo/tools/serve_web.py" "$1" --port 0 > "$work/$2.out" &
    server_pids+=($!)
    for _ in $(seq 100); do
        [ -s "$work/$2.out" ] && break
        sleep 0.05
    done
}
serve "$repo/build/web/site" site
serve "$repo/build/web/probe-site" probes
url=$(head -n 1 "$work/site.out")
probe_url=$(head -n 1 "$work/probes.out")
[ -n "$url" ] && [ -n "$probe_url" ] || { echo "FAIL: the server did not start"; exit 1; }
