#!/usr/bin/env python3
"""The include-edge check on small trees made for each case: what it lets
through and what it reports, by file and line."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import include_edges  # noqa: E402

# Headers every tree has, so that the includes below find what they name.
BASE = {
    "src/console/page.h": "",
    "src/screen/text.h": '#include "console/page.h"\n',
    "src/game/script.h": "",
    "src/session/replay.h": "",
    "src/platform/sdl12/window.h": "#include <SDL.h>\n",
    "tests/support/fixture.h": "",
}

# name, the files added to BASE, the faults expected (each the start of one
# reported line, in the order the check reports them).
CASES = [
    ("edges down the layers pass", {
        "src/input/line.cpp": '#include "screen/text.h"\n#include "console/page.h"\n',
        "src/screen/draw.cpp": '#include "text.h"\n',  # the folder's own, found beside it
        "src/platform/sdl12/main.cpp": ('#include <SDL.h>\n#include <SDL_ttf.h>\n'
                                        '#include "session/replay.h"\n'),
        "src/platform/web/main.cpp": '#include <emscripten/html5.h>\n#include "game/script.h"\n',
    }, []),
    ("an upward include", {
        "src/console/key_buffer.h": '#include <vector>\n\n#include "game/script.h"\n',
    }, ['src/console/key_buffer.h:3: console -> game (#include "game/script.h") is not an '
        'allowed edge; console may include nothing outside itself']),
    ("desktop reaches no drawing", {
        "src/desktop/settings.cpp": '#include "screen/text.h"\n',
    }, ["src/desktop/settings.cpp:1: desktop -> screen"]),
    ("one platform into another", {
        "src/platform/web/canvas.cpp": '#include "platform/sdl12/window.h"\n',
    }, ["src/platform/web/canvas.cpp:1: platform/web -> platform/sdl12"]),
    ("platform headers outside their platform", {
        "src/present/refresh.cpp": "#include <SDL.h>\n#include <SDL/SDL_ttf.h>\n",
        "src/host/loop.cpp": "#  include <emscripten.h>\n",
        "src/platform/web/audio.cpp": "#include <SDL.h>\n",
    }, ["src/host/loop.cpp:1: host includes <emscripten.h>: the browser's",
        "src/platform/web/audio.cpp:1: platform/web includes <SDL.h>: SDL belongs",
        "src/present/refresh.cpp:1: present includes <SDL.h>: SDL belongs",
        "src/present/refresh.cpp:2: present includes <SDL/SDL_ttf.h>"]),
    ("a header that does not exist", {
        "src/game/fight.cpp": '#include "game/script.h"\n#include "game/missing.h"\n',
        "bench/fight_bench.cpp": '#include "support/fixture.h"\n#include "support/gone.h"\n',
    }, ['src/game/fight.cpp:2: #include "game/missing.h": no such header',
        'bench/fight_bench.cpp:2: #include "support/gone.h": no such header']),
    ("files outside the known folders", {
        "src/main.cpp": "",
        "src/extras/thing.h": "",
        "src/platform/pad/pad.h": "",
    }, ["src/main.cpp: not in a folder", "src/extras/thing.h: not in a folder",
        "src/platform/pad/pad.h: not in a folder"]),
    ("tests and benchmarks include any folder", {
        "tests/platform/window_test.cpp": ('#include <SDL.h>\n#include "platform/sdl12/window.h"\n'
                                           '#include "support/fixture.h"\n'),
        "bench/drawing_bench.cpp": '#include "screen/text.h"\n#include "session/replay.h"\n',
        "tools/make_icons.cpp": '#include "console/page.h"\n',
    }, []),
]


def make_tree(root, files):
    for path, text in {**BASE, **files}.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            f.write(text)


class IncludeEdgesTest(unittest.TestCase):
    def test_cases(self):
        for name, files, expected in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as root:
                make_tree(root, files)
                faults, _ = include_edges.check(root)
                self.assertEqual(len(faults), len(expected), "\n".join(faults))
                for fault, start in zip(faults, expected):
                    self.assertTrue(fault.startswith(start), f"{fault!r}\nshould start {start!r}")

    def test_counts_the_edges_in_use(self):
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, {"src/input/line.cpp": '#include "screen/text.h"\n'
                                                   '#include "screen/text.h"\n'})
            _, edges = include_edges.check(root)
            self.assertEqual(edges, {("screen", "console"): 1, ("input", "screen"): 2})


if __name__ == "__main__":
    unittest.main()
