#!/usr/bin/env python3
"""Makes the metainfo's screenshot with the program's own Print Screen.

Runs the game under an Xvfb of its own, in a home folder of its own (so no
settings of the user's apply and the picture lands in its Pictures/Boxing),
plays to the fight screen at difficulty 1 with the first boxer, and presses
Print Screen until a saved picture shows both boxers at guard (the opponent
may be punching or blocking at a given moment). That picture is copied to
packaging/screenshots/fight.png, to be committed.

Usage: tools/make_screenshot.py BUILD_DIR/boxing [OUTPUT.png]
Needs what the window tests need: Xvfb, xdotool, ImageMagick.
"""

import glob
import os
import shutil
import sys
import tempfile
import time

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(REPO, "tests", "window"))

import windowlib as wl  # noqa: E402

DEFAULT_OUTPUT = os.path.join(REPO, "packaging", "screenshots", "fight.png")
# The ring below the status panel: the opponent's face and gloves and the
# player's gloves, the same in every fight while both are at guard.
RING_TOP = 96
TRIES = 40


def ring(rgb):
    return rgb[RING_TOP * wl.WIDTH * 3:]


def wait_for_new_picture(folder, known, timeout=5):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        new = sorted(set(glob.glob(os.path.join(folder, "boxing-*.png"))) - known)
        if new:
            time.sleep(0.2)  # written outside the program thread: let it finish
            return new[0]
        time.sleep(0.05)
    return None


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    executable = sys.argv[1]
    output = sys.argv[2] if len(sys.argv) == 3 else DEFAULT_OUTPUT
    home = tempfile.mkdtemp(prefix="boxing-screenshot-")
    folders = {"HOME": home, "XDG_CONFIG_HOME": os.path.join(home, ".config")}
    pictures = os.path.join(home, "Pictures", "Boxing")
    guard = ring(wl.read_png_rgb(os.path.join(wl.REFERENCE_DIR, "fight_both_at_guard.png")))

    server = wl.XServer()
    game = None
    try:
        game = wl.Game(executable, server, home, "screenshot", env=folders)
        wl.reach_fight(game)
        known = set()
        chosen = None
        for _ in range(TRIES):
            game.keys("Print")
            path = wait_for_new_picture(pictures, known)
            if path is None:
                sys.exit("no screenshot appeared in Pictures/Boxing after Print Screen; "
                         "stderr: " + game.stderr_text()[-300:])
            known.add(path)
            rgb = wl.read_png_rgb(path)
            shot = wl.Shot(rgb)
            if len(rgb) == wl.WIDTH * wl.HEIGHT * 3 and shot.row_text(1)[35:41] == "HEALTH" \
                    and ring(rgb) == guard:
                chosen = path
                break
            time.sleep(0.3)
        if chosen is None:
            sys.exit(f"none of {TRIES} screenshots showed the fight with both boxers at guard")
        shutil.copyfile(chosen, output)
        print(f"{output}: the fight screen, from {os.path.basename(chosen)}")
        game.close_window()
        game.wait_exit()
    finally:
        if game is not None:
            game.finish()
        server.stop()
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    main()
