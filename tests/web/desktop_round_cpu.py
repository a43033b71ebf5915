#!/usr/bin/env python3
"""The desktop program's processor use during a round at factor 2, for the
browser figures to stand beside (tests/web/run_web_figures.sh): the window
tests' library (tests/window/windowlib) (Xvfb, xdotool, /proc) on a 1600x1200 desktop, the window at
--scale 2 (1280x960), three measures of 10 s in one round.

Usage: desktop_round_cpu.py BUILD_DIR/boxing [REPEAT]
"""

import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                                "window"))
import windowlib as wt  # noqa: E402


def main():
    executable = sys.argv[1]
    repeat = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    server = wt.XServer("1600x1200x24")
    output = tempfile.mkdtemp(prefix="boxing-figures-")
    game = None
    try:
        game = wt.Game(executable, server, output, "round_cpu", arguments=["--scale", "2"],
                       size=(1280, 960), record=False)
        # The window tests read the page at factor 1: the fight is reached by
        # time rather than by reading the screen.
        time.sleep(1.5)
        game.type("1")
        game.keys("Return")
        time.sleep(1.0)
        game.keys("Return")
        time.sleep(5.0)
        figures = [game.cpu_percent_over(10) for _ in range(repeat)]
        mean = sum(figures) / len(figures)
        print("processor use of the desktop program during a round at factor 2, % of a core: "
              f"mean {mean:.1f}, min {min(figures):.1f}, max {max(figures):.1f} "
              f"({len(figures)} runs: {' '.join(f'{f:.1f}' for f in figures)})")
        game.close_window()
        game.wait_exit()
    finally:
        if game is not None:
            game.finish()
        server.stop()


if __name__ == "__main__":
    main()
