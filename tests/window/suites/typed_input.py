"""Typed lines as a person may type them: a name longer than the line
keeps, control characters and Escape, text outside ASCII, Ctrl+Enter, a
letter bound to a punch, French and German keyboards, and the difficulties
that the number check takes in odd forms."""

import os
import re
import time

from windowlib import (Suite, TestFailure, check, clock_text, pass_round_break, reach_difficulty,
                       reach_fight, reach_menu)

suite = Suite()


def name_on_prompt(shot):
    """The name typed so far at "NAME-? ", over the rows it wraps to."""
    return shot.text(1, 5).replace("\n", "")[len("NAME-? "):].rstrip("\u2588 ")


@suite.case
def long_typed_name(t):
    """300 characters at the name prompt: the first 255 are kept.

    The keys go in ten at a time, each ten once the screen shows the ones
    before, and the test checks the kept name against what was sent. The
    ring holds 15 keys and takes the events of a whole host pass at once: on
    a loaded machine the X server can hand over a burst of more than that,
    which the ring drops as it is meant to. This test is about the name's
    length, not about that."""
    game = t.start()
    reach_menu(game)
    game.keys("Up", "Return")
    game.wait_row(1, "NAME-? ", column=1)
    name = "ABCDEFGHIJ" * 30
    typing_seconds = 0.0
    for end in range(10, len(name) + 1, 10):
        started = time.monotonic()
        game.type(name[end - 10:end])
        typing_seconds += time.monotonic() - started
        if end <= 255:
            try:
                game.wait_until(lambda s: name_on_prompt(s) == name[:end], f"{end} characters",
                                timeout=5)
            except TestFailure:
                kept = name_on_prompt(game.last_shot)
                raise TestFailure(f"sent {end} characters, the prompt shows {len(kept)}: "
                                  f"{kept!r}") from None
        else:
            time.sleep(0.2)
    # xdotool's pace within each ten, against the line input's own: a key
    # every 10 ms.
    t.figure("name typed within each ten, keys/s", len(name) / typing_seconds, limit=100)
    time.sleep(0.5)
    kept = name_on_prompt(game.shot())
    check(kept == name[:255], f"kept {len(kept)} characters of 300, expected the first 255: "
          f"{kept!r}")
    game.keys("Return")
    game.wait_row(1, "POINTS LEFT- 200 ", column=1)
    game.keys("0")
    shot = game.wait_row(1, "AND THE MAIN EVENT.....", column=1)
    shown = shot.text(2, 5).replace("\n", "")
    check(shown.startswith(name[:255]), "the long name on the main event")
    check(shot.row_text(6).rstrip() == "VS.", "VS. below the wrapped name")
    shot = game.wait_until(lambda s: s.row_text(1)[35:41] == "HEALTH", "the fight", timeout=6)
    game.close_window()
    game.expect_clean_exit()


@suite.case
def typed_control_characters_and_escape(t):
    game = t.start()
    reach_difficulty(game)
    # Letters, controls and Escape are refused by the number check.
    game.keys("ctrl+a", "Escape", "Tab", "ctrl+g", "x", "ctrl+j", "minus")
    game.type("3")
    shot = game.wait_row(7, "-3", column=1)
    check(shot.row_text(7).rstrip("\u2588 ") == "-3", f"difficulty row: {shot.row_text(7)!r}")
    game.keys("BackSpace", "BackSpace", "BackSpace", "BackSpace")
    game.type("2")
    game.keys("Return")
    game.wait_row(8, "6)CREATE", column=1)
    game.keys("Up", "Return")
    game.wait_row(1, "NAME-? ", column=1)
    # In a name Escape and Ctrl+letters are glyphs; Tab gives blanks; Ctrl+J
    # is ignored; Backspace takes one back.
    game.keys("A", "Escape", "ctrl+b", "Tab", "ctrl+j", "B", "ctrl+h", "C", "Left", "F5")
    time.sleep(0.5)
    game.keys("Return")
    game.wait_row(1, "POINTS LEFT- 200 ", column=1)
    game.keys("0")
    shot = game.wait_row(1, "AND THE MAIN EVENT.....", column=1)
    expected = "A\u2190\u263b" + " " * 5 + "C"
    check(shot.row_text(2).rstrip() == expected,
          f"name {shot.row_text(2).rstrip()!r}, expected {expected!r}")
    game.close_window()
    game.expect_clean_exit()


@suite.case
def typed_text_outside_ascii(t):
    """é is in code page 437 and is kept; € and я are not and give nothing."""
    game = t.start()
    reach_menu(game)
    game.keys("Up", "Return")
    game.wait_row(1, "NAME-? ", column=1)
    game.type("Ré€яñ")
    time.sleep(0.5)
    game.keys("Return")
    game.wait_row(1, "POINTS LEFT- 200 ", column=1)
    game.keys("0")
    shot = game.wait_row(1, "AND THE MAIN EVENT.....", column=1)
    check(shot.row_text(2).rstrip() == "Réñ", f"name {shot.row_text(2).rstrip()!r}")
    game.close_window()
    game.expect_clean_exit()


@suite.case
def ctrl_enter_is_no_enter_at_the_name_prompt(t):
    """Ctrl+Enter types a line feed, which typed input ignores: the name
    stays at the prompt. Ctrl+M is a carriage return, the prompt's Enter."""
    game = t.start()
    reach_menu(game)
    game.keys("Up", "Return")
    game.wait_row(1, "NAME-? ", column=1)
    game.type("AB")
    game.wait_until(lambda s: name_on_prompt(s) == "AB", "AB at the prompt")
    game.keys("ctrl+Return", "ctrl+KP_Enter")
    time.sleep(0.5)
    shot = game.shot()
    check(shot.row_text(1).startswith("NAME-? AB"), f"Ctrl+Enter took the name: {shot.text(1, 2)}")
    game.keys("ctrl+m")
    game.wait_row(1, "POINTS LEFT- 200 ", column=1)
    game.close_window()
    game.expect_clean_exit()


def left_arm_shown(shot):
    """The player's left arm, drawn only while the left punch runs."""
    return shot.colour(240, 470) == 14


@suite.case
def a_letter_bound_to_a_punch_still_types_at_the_prompt(t):
    """A bound to the left punch: "Davina" at the name prompt is Davina, and
    in the fight A throws the left punch."""
    env = {"HOME": t.path("home"), "XDG_CONFIG_HOME": t.path("config")}
    os.makedirs(t.path("config", "boxing"))
    with open(t.path("config", "boxing", "boxing.conf"), "w") as f:
        f.write("bind.left = Left, A\n")
    game = t.start(env=env)
    reach_menu(game)
    game.keys("Up", "Return")
    game.wait_row(1, "NAME-? ", column=1)
    game.type("Davina")
    game.wait_until(lambda s: name_on_prompt(s) == "Davina", "Davina at the prompt")
    game.close_window()
    game.expect_clean_exit()
    again = t.start(env=env)
    reach_fight(again)
    again.keys("a")
    again.wait_until(left_arm_shown, "A's left punch", timeout=3, interval=0.05)
    again.close_window()
    again.wait_exit()


@suite.case
def french_keyboard_types_its_own_and_counts_points_by_place(t):
    """On a French keyboard the typed prompts take what the layout types: the
    digit row's & at the difficulty (Shift with it for 1), & and é in a
    name. On the points screen the key where a US keyboard has 1 is 1, and
    the one where it has 0 is 0."""
    t.server.set_layout("fr")
    try:
        game = t.start()
        reach_difficulty(game)
        game.keys("ampersand")
        game.wait_until(lambda s: s.row_text(7).rstrip("\u2588 ") == "&", "& at the difficulty")
        game.keys("BackSpace")
        game.type("1")
        game.wait_until(lambda s: s.row_text(7).rstrip("\u2588 ") == "1", "1 at the difficulty")
        game.keys("Return")
        game.wait_row(8, "6)CREATE", column=1)
        game.keys("Up", "Return")
        game.wait_row(1, "NAME-? ", column=1)
        game.keys("z", "ampersand", "eacute")
        game.wait_until(lambda s: name_on_prompt(s) == "z&\u00e9", "z&é at the name prompt")
        game.keys("Return")
        game.wait_row(1, "POINTS LEFT- 200 ", column=1)
        game.keys("ampersand")
        game.wait_row(1, "POINTS LEFT- 199 ", column=1)
        game.keys("agrave")
        shot = game.wait_row(1, "AND THE MAIN EVENT.....", column=1)
        check(shot.row_text(2).rstrip() == "z&\u00e9", f"the name: {shot.row_text(2)!r}")
        game.close_window()
        game.expect_clean_exit()
    finally:
        t.server.set_layout("us")


@suite.case
def german_keyboard_types_z_and_y_where_they_are(t):
    """On a German keyboard Z and Y are where that layout has them and the
    digits unshifted; ß is in the name too."""
    t.server.set_layout("de")
    try:
        game = t.start()
        reach_difficulty(game)
        game.type("2")
        game.keys("Return")
        game.wait_row(8, "6)CREATE", column=1)
        game.keys("Up", "Return")
        game.wait_row(1, "NAME-? ", column=1)
        game.type("Zy\u00df")
        game.wait_until(lambda s: name_on_prompt(s) == "Zy\u00df", "Zyß at the name prompt")
        game.keys("Return")
        game.wait_row(1, "POINTS LEFT- 200 ", column=1)
        game.type("2")
        game.wait_row(1, "POINTS LEFT- 199 ", column=1)
        game.close_window()
        game.expect_clean_exit()
    finally:
        t.server.set_layout("us")


DIFFICULTIES = [
    # typed, what the difficulty row shows, round clock in seconds (None: no clock)
    ("1E38", "1E38", 60),
    ("-0", "-0", None),
    ("&HFFFF", "&HFFFF", 60),
    ("2.5", "2.5", None),
    ("7", "7", 60),
    ("1E39", "1E3", 60),  # the 9 is refused: 1E3 is 1000
]


def make_difficulty_test(typed, shown, clock):
    def difficulty_test(t):
        game = t.start()
        reach_difficulty(game)
        game.type(typed)
        time.sleep(0.3)
        shot = game.shot()
        check(shot.row_text(7).rstrip("\u2588 ") == shown, f"typed {shot.row_text(7)!r}")
        game.keys("Return")
        game.wait_row(8, "6)CREATE", column=1)
        game.keys("Return")
        game.wait_row(1, "AND THE MAIN EVENT.....", column=1)
        if clock is None:
            game.wait_row(2, "PUNCHES-", timeout=8, column=1)
            pass_round_break(game)
            game.wait_row(13, "ROUND 2", timeout=3, column=37)
        else:
            shot = game.wait_until(lambda s: s.row_text(1)[35:41] == "HEALTH", "the fight",
                                   timeout=6)
            check(clock_text(shot) in (clock, clock - 1), f"clock {shot.row_text(3)[34:44]!r}")
            time.sleep(8)
            check(game.running(), "the program ended during the round")
        game.close_window()
        game.expect_clean_exit()
    difficulty_test.__name__ = "difficulty_" + re.sub(r"\W", "_", typed)
    return difficulty_test


for _typed, _shown, _clock in DIFFICULTIES:
    suite.case(make_difficulty_test(_typed, _shown, _clock))
