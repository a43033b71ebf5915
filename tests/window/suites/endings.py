"""Closing the window and Ctrl+Break at many moments of a game, and
Ctrl+Scroll Lock: each ends the program with exit code 0 within 5 s."""

import time

from windowlib import (CTRL_BREAK, CTRL_SCROLL_LOCK, PRESS_ANY_KEY, Suite, pass_round_break,
                       play_round_breaks, reach_creation, reach_difficulty, reach_fight,
                       reach_main_event, reach_menu, reach_round_break, reach_winner)

suite = Suite()


def moment_difficulty_prompt(game):
    reach_difficulty(game)


def moment_typing_difficulty(game):
    reach_difficulty(game)
    game.type("3.2")
    game.wait_row(7, "3.2", column=1)


def moment_menu(game):
    reach_menu(game)


def moment_name_prompt(game):
    reach_menu(game)
    game.keys("Up", "Return")
    game.wait_row(1, "NAME-? ", column=1)
    game.type("HALF A NA")
    game.wait_row(1, "HALF A NA")


def moment_creation(game):
    reach_creation(game)
    game.keys("1", "2", "3")
    game.wait_row(5, "SUPER  - 5 ", column=1)


def moment_main_event(game):
    reach_main_event(game)


def moment_round(game):
    reach_fight(game, "1")
    game.keys("Right")
    time.sleep(0.5)


def moment_round_break(game):
    reach_round_break(game)


def moment_between_break_keys(game):
    reach_round_break(game)
    game.keys("space")
    time.sleep(0.2)


def moment_round_banner(game):
    reach_round_break(game)
    pass_round_break(game)
    game.wait_row(13, "ROUND 2", timeout=3, column=37)


def moment_count(game):
    reach_fight(game, "6")
    game.wait_until(lambda s: s.row_text(7)[27:37] == "GOES DOWN!", "a knockdown", timeout=60)
    time.sleep(0.5)


def moment_winner_busy_wait(game):
    reach_main_event(game, "0")
    play_round_breaks(game)
    reach_winner(game)
    time.sleep(0.5)


def moment_press_any_key(game):
    moment_winner_busy_wait(game)
    game.wait_until(lambda s: s.row_text(2).strip() != "", "the winner's name", timeout=6)
    game.keys("space")
    game.wait_row(30, PRESS_ANY_KEY, timeout=5, column=1)


def moment_paused(game):
    reach_fight(game, "1")
    game.keys("Pause")
    time.sleep(0.3)


def moment_window_appeared(game):
    pass


MOMENTS = [
    ("start", moment_window_appeared),
    ("difficulty_prompt", moment_difficulty_prompt),
    ("typing_difficulty", moment_typing_difficulty),
    ("menu", moment_menu),
    ("name_prompt", moment_name_prompt),
    ("creation", moment_creation),
    ("main_event", moment_main_event),
    ("round", moment_round),
    ("paused", moment_paused),
    ("round_break", moment_round_break),
    ("between_break_keys", moment_between_break_keys),
    ("round_banner_busy_wait", moment_round_banner),
    ("count", moment_count),
    ("winner_busy_wait", moment_winner_busy_wait),
    ("press_any_key", moment_press_any_key),
]

ENDINGS = [
    ("close", lambda game: game.close_window()),
    ("ctrl_break", lambda game: game.keys(CTRL_BREAK)),
]


def make_moment_test(moment_name, reach, ending_name, end):
    def moment_test(t):
        game = t.start()
        reach(game)
        end(game)
        game.expect_clean_exit(timeout=5)
    moment_test.__name__ = f"{ending_name}_at_{moment_name}"
    moment_test.__doc__ = f"{ending_name} at {moment_name}: exit 0 within 5 s"
    return moment_test


for _moment_name, _reach in MOMENTS:
    for _ending_name, _end in ENDINGS:
        suite.case(make_moment_test(_moment_name, _reach, _ending_name, _end))


@suite.case
def ctrl_scroll_lock_ends_the_program(t):
    game = t.start()
    reach_menu(game)
    game.keys(CTRL_SCROLL_LOCK)
    game.expect_clean_exit(timeout=5)
