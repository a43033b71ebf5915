"""The processor use in a round, while paused and on the creation screen,
and the CRT look's in a round at factor 3 beside the sharp look's."""

import os
import time

from windowlib import Suite, XServer, check, clock_text, reach_creation, reach_fight
from windowlib.scaled import ScaledGame

suite = Suite()


@suite.case
def round_processor_use(t):
    """Processor use during a round and while paused."""
    game = t.start()
    reach_fight(game, "1")
    t.cost_figure("cpu % during a round", lambda: game.cpu_percent_over(10), goal=10, limit=10)
    game.keys("Pause")
    time.sleep(0.3)
    before = clock_text(game.shot())
    t.cost_figure("cpu % paused", lambda: game.cpu_percent_over(3), goal=2, limit=5)
    check(clock_text(game.shot()) == before, "the clock moved while paused")
    game.keys("space")
    game.wait_until(lambda s: clock_text(s) != before, "the clock after the pause", timeout=4)
    game.close_window()
    game.expect_clean_exit()


@suite.case
def creation_processor_use(t):
    game = t.start()
    reach_creation(game)
    t.cost_figure("cpu % creation screen", lambda: game.cpu_percent_over(10), goal=2, limit=5)
    game.close_window()
    game.expect_clean_exit()


@suite.case
def crt_look_processor_use(t):
    """A round at factor 3 in the sharp look, then in the CRT look chosen on
    the controls screen (the round goes on in the same game): the CRT look's
    processor use beside the sharp look's, and their ratio."""
    t.server = XServer("2048x1536x24")
    try:
        config = t.path("config")
        game = ScaledGame(t.executable, t.server, t.output_dir, f"{t.name}-0",
                          ["--scale", "3"], size=(1920, 1440),
                          env={"HOME": t.path("home"), "XDG_CONFIG_HOME": config})
        t.games.append(game)
        reach_fight(game, "1")
        check(game.image().blocks_are_one_colour(3), "the sharp look's blocks")
        sharp = t.cost_figure("cpu % during a round at x3, sharp",
                              lambda: game.cpu_percent_over(10), goal=10, limit=20)
        # The look's line is three above the first on the controls screen.
        game.keys("F1")
        time.sleep(0.3)
        game.keys("Up", "Up", "Up", "Return", "Escape")
        time.sleep(0.5)
        # The CRT look's 32-bit surface is a new window on SDL.
        game.find_window()
        crt = t.cost_figure("cpu % during a round at x3, CRT",
                            lambda: game.cpu_percent_over(10), goal=15, limit=30)
        if sharp is not None and crt is not None:
            t.figure("CRT / sharp cpu in a round at x3", crt / max(sharp, 0.1), goal=1.5,
                     limit=3)
        game.close_window()
        game.expect_clean_exit()
        # The look the controls screen switched to is the one kept.
        with open(os.path.join(config, "boxing", "boxing.conf")) as f:
            saved = f.read()
        check("\nlook = crt\n" in saved, f"the settings after the switch:\n{saved}")
    finally:
        t.server.stop()
