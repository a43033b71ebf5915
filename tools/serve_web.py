#!/usr/bin/env python3
"""Serves the browser build's site folder for playing and testing locally.

The game runs its program thread on a worker with shared memory, which a
browser allows only on a page sent with the two cross-origin isolation
headers; any static server that adds them will do for hosting (see
README.md). This one adds them, compresses with gzip what the browser
accepts so, and listens on 127.0.0.1 unless told otherwise. It serves the
regular files inside the site folder and nothing else: no folder listings,
no symbolic link out of the folder, no device or pipe.

A browser gives the game its threads only on a secure page: over https, or
over http from this computer (localhost, 127.0.0.1). With --bind for other
computers of the network, open the game through an https server in front of
this one (any reverse proxy), not as http://ADDRESS:PORT/.

Usage: serve_web.py [SITE_DIR] [--port N] [--bind ADDRESS]
  SITE_DIR defaults to build/web/site; port 0 takes a free one. The first
  line on standard output is the page's address.
"""

import argparse
import email.utils
import functools
import gzip
import http.server
import os
import sys
import urllib.parse

ISOLATION_HEADERS = {
    "Cross-Origin-Opener-Policy": "same-origin",
    "Cross-Origin-Embedder-Policy": "require-corp",
    "Cross-Origin-Resource-Policy": "same-origin",
}
COMPRESSED_TYPES = ("text/", "application/javascript", "application/wasm", "application/json",
                    "application/manifest+json")


class SiteHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "application/javascript",
        ".webmanifest": "application/manifest+json",
    }

    def end_headers(self):
        # "?no-isolation" on a request: the page as a server without the
        # headers sends it, for the page's message about them.
        if "no-isolation" not in urllib.parse.urlsplit(self.path).query:
            for name, value in ISOLATION_HEADERS.items():
                self.send_header(name, value)
        # Always asked again, so that a rebuilt site is what the next load gets.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def site_file(self, path):
        """Whether path is a regular file inside the site, links followed."""
        root = os.path.realpath(self.directory)
        real = os.path.realpath(path)
        return os.path.commonpath([root, real]) == root and os.path.isfile(real)

    def list_directory(self, path):
        # A folder without index.html is nobody's page.
        self.send_error(404, "File not found")
        return None

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            if not urllib.parse.urlsplit(self.path).path.endswith("/"):
                return super().send_head()  # the redirect to the folder's address
            path = os.path.join(path, "index.html")
        if not self.site_file(path):
            self.send_error(404, "File not found")
            return None
        content_type = self.guess_type(path)
        accepts_gzip = "gzip" in self.headers.get("Accept-Encoding", "")
        if not accepts_gzip or not content_type.startswith(COMPRESSED_TYPES):
            return super().send_head()
        modified = int(os.stat(path).st_mtime)
        # A browser that has the file asks again with its date (no-cache):
        # the same file is not sent twice, as the service worker's copy
        # follows the page's own first load.
        since = self.headers.get("If-Modified-Since")
        if since:
            try:
                if email.utils.parsedate_to_datetime(since).timestamp() >= modified:
                    self.send_response(304)
                    self.end_headers()
                    return None
            except (TypeError, ValueError, OverflowError):
                pass
        with open(path, "rb") as f:
            body = gzip.compress(f.read(), compresslevel=9, mtime=0)
        self.send_response(200)
        self.send_header("Last-Modified", self.date_time_string(modified))
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Vary", "Accept-Encoding")
        self.end_headers()
        return CompressedBody(body)

    def log_message(self, format, *args):
        if self.server.verbose:
            super().log_message(format, *args)


class CompressedBody:
    """What send_head hands do_GET to copy out: the compressed file."""

    def __init__(self, body):
        self.body = body

    def read(self, size=-1):
        chunk, self.body = (self.body, b"") if size < 0 else (self.body[:size], self.body[size:])
        return chunk

    def close(self):
        pass


def main():
    repo = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("site", nargs="?", default=os.path.join(repo, "build", "web", "site"))
    parser.add_argument("--port", type=int, default=8000)
    parser.add_argument("--bind", default="127.0.0.1")
    parser.add_argument("--verbose", action="store_true", help="log every request")
    options = parser.parse_args()
    if not os.path.isfile(os.path.join(options.site, "index.html")):
        sys.exit(f"no index.html in {options.site}: build the web preset first "
                 "(cmake --preset web && cmake --build --preset web)")
    handler = functools.partial(SiteHandler, directory=options.site)
    server = http.server.ThreadingHTTPServer((options.bind, options.port), handler)
    server.verbose = options.verbose
    host, port = server.server_address[:2]
    print(f"http://{host}:{port}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
