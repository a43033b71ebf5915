#!/usr/bin/env python3
"""The installed program's window under Xvfb: it opens at 640x480 with the
X11 class the menu entry's StartupWMClass names, and closing it ends the
program with exit code 0, leaving no file beside the executable.

Usage: installed_window.py EXECUTABLE STARTUP_WM_CLASS
The program runs in a home folder of its own, so its settings and pictures
stay in the test.
"""

import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "window"))

import windowlib as wl  # noqa: E402


def main():
    executable, wanted = sys.argv[1], sys.argv[2]
    home = tempfile.mkdtemp(prefix="boxing-installed-")
    os.environ["HOME"] = home
    os.environ["XDG_CONFIG_HOME"] = os.path.join(home, ".config")
    server = wl.XServer()
    game = None
    try:
        game = wl.Game(executable, server, home, "installed")
        found = subprocess.run(["xprop", "-id", str(game.window), "WM_CLASS"], env=game.env,
                               capture_output=True, text=True).stdout.strip()
        print(f"window {game.window}: {found}, StartupWMClass {wanted}")
        wl.check(found.endswith(f'= "{wanted}", "{wanted}"'),
                 f"the window's class is not {wanted}")
        game.close_window()
        game.expect_clean_exit()
        print("closed: exit code 0")
    except wl.TestFailure as failure:
        print(f"FAIL: {failure}")
        return 1
    finally:
        if game is not None:
            game.finish()
        server.stop()
        shutil.rmtree(home, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
