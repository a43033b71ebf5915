#!/usr/bin/env python3
"""Checks that every #include "..." under src/ points down the layers.

Each file and each header it includes belong to a folder of src/ (console,
screen, input, game, present, host, session, desktop, video, platform/NAME).
An include from one folder into another must be an edge of ALLOWED below; an
include within a folder is always allowed. Also a fault: a header that does
not exist, SDL included outside src/platform/sdl12 (or the browser's
emscripten headers outside src/platform/web, FFmpeg's outside src/video), and
a file under src/ outside the known folders, so that a new folder gets its
place in the table before it gets code.

tests/, bench/ and tools/ sit on top of everything: they may include any
header of src/ (a test reaches into the layer it tests, a benchmark into the
code it times) and their own helpers, so only the rule that every included
header exists holds for them, and SDL is theirs to include (the window
probe, the benchmarks' SDL baseline).

Usage: include_edges.py [REPOSITORY]   (default: the one this file is in)
Prints each fault as FILE:LINE, the edge and what the folder may include,
then the folder-to-folder edges in use with their counts; exits 1 on a fault.
"""

import os
import re
import sys

LAYERS = ["console", "screen", "input", "game", "present", "host", "session", "desktop", "video"]
PLATFORMS = ["platform/sdl12", "platform/web"]

# folder -> the folders it may include, besides its own.
ALLOWED = {
    "console": set(),
    "screen": {"console"},
    "input": {"screen", "console"},
    "game": {"input", "screen", "console"},
    "present": {"screen", "console"},
    "host": {"present", "screen", "console"},
    "session": {"host", "present", "game", "input", "screen", "console"},
    # The desktop work draws nothing: a screenshot takes the page as present
    # hands it over, so screen stays out of its reach until it needs it.
    "desktop": {"host", "present", "console"},
    # Videos replay a recording and draw its frames as the window would.
    "video": {"desktop", "session", "host", "present", "game", "input", "screen", "console"},
    # A platform sits on everything below it and beside no other platform.
    **{platform: set(LAYERS) for platform in PLATFORMS},
}

# Where each platform library's headers may be included.
LIBRARY_HEADERS = [
    (re.compile(r"SDL"), "platform/sdl12", "SDL"),
    (re.compile(r"emscripten"), "platform/web", "the browser's emscripten headers"),
    (re.compile(r"lib(avcodec|avformat|avutil|swscale|swresample)/"), "video",
     "FFmpeg's headers"),
]

SOURCE_SUFFIXES = (".h", ".hh", ".hpp", ".cpp", ".cc", ".cxx", ".inl", ".ipp")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
# The folders outside src/ whose includes are checked, and the include
# folders their targets are given besides src/.
TOP_FOLDERS = ["tests", "bench", "tools"]
TOP_INCLUDE_DIRS = ["tests"]


def source_files(root):
    for folder, folders, files in os.walk(root):
        folders.sort()
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.join(folder, name)


def folder_of(path, src):
    """The layer or platform folder of a path under src/, or None."""
    parts = os.path.relpath(path, src).split(os.sep)
    if len(parts) >= 3 and parts[0] == "platform" and "/".join(parts[:2]) in PLATFORMS:
        return "/".join(parts[:2])
    if len(parts) >= 2 and parts[0] in LAYERS:
        return parts[0]
    return None


def includes_of(path):
    """(line number, '<' or '"', name) of each #include of a file."""
    with open(path, encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            match = INCLUDE.match(line)
            if match:
                yield number, match.group(1), match.group(2)


def resolve(name, including, search_dirs):
    """The file a quoted include names: the including file's folder first,
    then the include folders, as the compiler looks; None when none has it."""
    for folder in [os.path.dirname(including), *search_dirs]:
        candidate = os.path.normpath(os.path.join(folder, name))
        if os.path.isfile(candidate):
            return candidate
    return None


def allowed_text(folder):
    return ", ".join(sorted(ALLOWED[folder])) or "nothing outside itself"


def check(repo):
    """(faults, edges): the faults as lines to print, and the edges between
    folders of src/ in use, as {(from, to): count}."""
    src = os.path.join(repo, "src")
    faults, edges = [], {}
    for path in source_files(src):
        where = os.path.relpath(path, repo)
        folder = folder_of(path, src)
        if folder is None:
            faults.append(f"{where}: not in a folder of the layers ({', '.join(LAYERS)}) "
                          f"or of the platforms ({', '.join(PLATFORMS)})")
            continue
        for number, kind, name in includes_of(path):
            at = f"{where}:{number}"
            if kind == "<":
                for pattern, home, library in LIBRARY_HEADERS:
                    if folder != home and (pattern.match(name) or
                                           pattern.match(os.path.basename(name))):
                        faults.append(f"{at}: {folder} includes <{name}>: {library} "
                                      f"belongs in src/{home} alone")
                continue
            target = resolve(name, path, [src])
            if target is None:
                faults.append(f'{at}: #include "{name}": no such header')
                continue
            to = folder_of(target, src)
            if to is None:
                faults.append(f'{at}: #include "{name}" is outside the folders of src/ '
                              f"({os.path.relpath(target, repo)})")
                continue
            if to == folder:
                continue
            edges[(folder, to)] = edges.get((folder, to), 0) + 1
            if to not in ALLOWED[folder]:
                faults.append(f'{at}: {folder} -> {to} (#include "{name}") is not an allowed '
                              f"edge; {folder} may include {allowed_text(folder)}")
    search = [src] + [os.path.join(repo, d) for d in TOP_INCLUDE_DIRS]
    for top in TOP_FOLDERS:
        for path in source_files(os.path.join(repo, top)):
            for number, kind, name in includes_of(path):
                if kind == '"' and resolve(name, path, search) is None:
                    faults.append(f'{os.path.relpath(path, repo)}:{number}: #include "{name}": '
                                  "no such header")
    return faults, edges


def main():
    repo = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                           os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    if not os.path.isdir(os.path.join(repo, "src")):
        print(f"no src/ in {repo}", file=sys.stderr)
        return 2
    faults, edges = check(repo)
    for fault in faults:
        print(fault)
    print("edges between the folders of src/ in use (includes):")
    for folder in LAYERS + PLATFORMS:
        used = sorted((to, count) for (start, to), count in edges.items() if start == folder)
        if used:
            print(f"  {folder} -> " + ", ".join(f"{to} ({count})" for to, count in used))
    print(f"{len(faults)} fault{'' if len(faults) == 1 else 's'}" if faults else
          "every include points down the layers")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
