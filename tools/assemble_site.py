#!/usr/bin/env python3
"""Assembles the browser build's site folder from the program and the page.

Every file the page loads that changes with a build carries the build in its
name (page.BUILD.js, boxing.BUILD.js, boxing.BUILD.wasm,
boxing.BUILD.worker.js), the build being a digest of them all: a server
that holds some files of one build and some of another can never hand the
page a program of one build with a page or a WebAssembly module of another.
index.html names the page's script of its own build; the service worker
(sw.js) lists every file of the build with its SHA-256, and takes a new
build only once it holds all of its files as they were built.

Usage: assemble_site.py --program BUILD_DIR/boxing.js --page PAGE_DIR
                        --icons ICON_32 ICON_256 --out SITE_DIR
"""

import argparse
import hashlib
import json
import os
import shutil
import sys

# The program's files beside its .js, by the ending emscripten gives them.
PROGRAM_ENDINGS = (".js", ".wasm", ".worker.js")


def digest(data):
    return hashlib.sha256(data).hexdigest()


def read(path):
    with open(path, "rb") as f:
        return f.read()


def fill(template, values, name):
    for key, value in values.items():
        marker = "@" + key + "@"
        if marker not in template:
            sys.exit(f"assemble_site.py: {name} has no {marker}")
        template = template.replace(marker, value)
    return template


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True, help="the program's .js, beside its .wasm")
    parser.add_argument("--page", required=True, help="the page's folder (site/ in the sources)")
    parser.add_argument("--icons", nargs=2, required=True, metavar=("ICON_32", "ICON_256"))
    parser.add_argument("--out", required=True)
    options = parser.parse_args()

    stem = options.program[: -len(".js")]
    program = {ending: read(stem + ending) for ending in PROGRAM_ENDINGS}
    page_dir = options.page
    page_script = read(os.path.join(page_dir, "page.js"))
    index = read(os.path.join(page_dir, "index.html")).decode("utf-8")
    worker = read(os.path.join(page_dir, "sw.js")).decode("utf-8")

    whole = hashlib.sha256()
    for part in (*program.values(), page_script, index.encode(), worker.encode()):
        whole.update(digest(part).encode())
    build = whole.hexdigest()[:16]

    files = {
        "page." + build + ".js": page_script,
        "manifest.webmanifest": read(os.path.join(page_dir, "manifest.webmanifest")),
        "icon-32.png": read(options.icons[0]),
        "icon-256.png": read(options.icons[1]),
    }
    for ending, data in program.items():
        files["boxing." + build + ending] = data
    files["index.html"] = fill(index, {"BUILD": build}, "index.html").encode("utf-8")
    listed = {name: digest(data) for name, data in sorted(files.items())}
    files["sw.js"] = fill(worker, {"BUILD": build, "FILES": json.dumps(listed, indent=2)},
                          "sw.js").encode("utf-8")

    os.makedirs(options.out, exist_ok=True)
    # index.html last: until it is written, the folder is the earlier build's
    # page with every file of the new build beside it. The earlier build's
    # files go after it.
    for name in sorted(files, key=lambda name: name == "index.html"):
        path = os.path.join(options.out, name)
        if not os.path.exists(path) or read(path) != files[name]:
            with open(path + ".new", "wb") as f:
                f.write(files[name])
            os.replace(path + ".new", path)
    for name in os.listdir(options.out):
        path = os.path.join(options.out, name)
        if name not in files:
            if os.path.isdir(path) and not os.path.islink(path):
                shutil.rmtree(path)
            else:
                os.remove(path)

if __name__ == "__main__":
    main()
