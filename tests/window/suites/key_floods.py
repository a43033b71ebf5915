"""A thousand keys a second on the menu and in a round: the game keeps up
and answers afterwards, without its memory growing."""

import time

from windowlib import Suite, check, reach_fight, reach_menu

suite = Suite()


FLOOD_KEYS = ["Up", "Down", "Left", "Right", "a", "q", "z", "x", "m", "p"]


def flood(game, seconds=10, per_second=1000):
    """Keys at per_second for seconds, arrows and letters mixed, sent in
    batches as they fall due; returns how many were sent and over how long."""
    sent = 0
    started = time.monotonic()
    while True:
        elapsed = time.monotonic() - started
        if elapsed >= seconds:
            break
        due = min(int(elapsed * per_second) + per_second // 20 - sent, 500)
        if due > 0:
            batch = [FLOOD_KEYS[(sent + i) % len(FLOOD_KEYS)] for i in range(due)]
            game.keys(*batch, delay_ms=0)
            sent += due
        else:
            time.sleep(0.01)
    return sent, time.monotonic() - started


@suite.case
def key_flood_on_the_menu(t):
    game = t.start()
    reach_menu(game)
    sent, seconds = flood(game)
    # xdotool itself slows down on a loaded machine; the flood still counts
    # while it is several times what the key ring can take.
    t.figure("flood rate on the menu, keys/s", sent / seconds, floor=400)
    # Still the menu, still answering: a highlight moves and Enter takes it.
    shot = game.wait_row(8, "6)CREATE", column=1)
    check(shot.row_text(1).startswith("CHOOSE A PLAYER-"), "the menu is gone after the flood")
    time.sleep(0.5)  # let the buffered keys drain
    game.keys("Up", "Return")
    game.wait_until(lambda s: s.row_text(1).startswith("NAME-?") or
                    s.row_text(1).startswith("AND THE MAIN EVENT"), "the menu to take Enter")
    game.close_window()
    game.expect_clean_exit()


@suite.case
def key_flood_during_a_round(t):
    game = t.start()
    reach_fight(game, "1")
    rss_before = game.memory_kb("VmRSS")
    cpu_before, started = game.cpu_seconds(), time.monotonic()
    sent, seconds = flood(game)
    t.figure("flood rate in a round, keys/s", sent / seconds, floor=400)
    t.cost_figure("cpu % during a flooded round",
                  lambda: 100 * (game.cpu_seconds() - cpu_before) / (time.monotonic() - started),
                  goal=10, limit=25)
    # A punch's start or end clears the page for a moment: wait for a frame
    # with the fight on it.
    game.wait_until(lambda s: s.row_text(1)[35:41] == "HEALTH" or "GOES DOWN!" in s.row_text(7)
                    or s.row_text(2).startswith("PUNCHES-"), "the fight after the flood",
                    timeout=5)
    t.cost_figure("rss growth during the flood kB",
                  lambda: game.memory_kb("VmRSS") - rss_before, goal=1024, limit=1024)
    game.close_window()
    game.expect_clean_exit()
