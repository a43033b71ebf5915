"""The processor use in a round, while paused and on the creation screen."""

import time

from windowlib import Suite, check, clock_text, reach_creation, reach_fight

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
