# Sourced by the browser scripts beside it: builds the web preset, installs
# the pinned puppeteer-core (npm ci) and serves the site with
# tools/serve_web.py on a free port of 127.0.0.1; sets here, repo, work (a
# folder removed at exit) and url, and stops the server at exit.

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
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
