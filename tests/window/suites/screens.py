"""The opening screens as a person reaches them: the difficulty screen, the
boxer menu and its highlight, the creation screen and the main event,
each compared with the reference image of the script tests."""

from windowlib import (DIFFICULTY_LINES, MENU_LINES, RED, Suite, WHITE, check, check_fight_screen,
                       clock_text, compare_with_reference, opponent_on_main_event,
                       reach_difficulty, reach_menu)

suite = Suite()


@suite.case
def opening_screens(t):
    """Difficulty screen, menu, creation and main event, against the references."""
    game = t.start()
    shot = reach_difficulty(game)
    for row, line in enumerate(DIFFICULTY_LINES, 1):
        check(shot.row_text(row).rstrip() == line, f"difficulty row {row}: {shot.row_text(row)!r}")
    game.type("5")
    shot = game.wait_row(7, "5", column=1)
    compare_with_reference(shot, "difficulty_screen", t)
    game.keys("BackSpace")
    game.type("1")
    game.keys("Return")
    shot = game.wait_until(lambda s: s.row_text(1).startswith("CHOOSE A PLAYER-") and
                           s.row_colour(1, 1, 16) == RED, "the menu's second pass")
    for row, line in enumerate(MENU_LINES, 3):
        check(shot.row_text(row).rstrip() == line, f"menu row {row}: {shot.row_text(row)!r}")
        expected = RED if row == 3 else WHITE
        check(shot.row_colour(row, 1, len(line)) == expected, f"menu row {row} colour")
    # The highlight wraps both ways.
    game.keys("Up")
    shot = game.wait_until(lambda s: s.row_colour(8, 1, 8) == RED, "6)CREATE highlighted")
    check(shot.row_colour(3, 1, 12) == WHITE, "entry 1 still red after Up")
    compare_with_reference(shot, "boxer_menu_create_highlighted", t)
    game.keys("Down")
    game.wait_until(lambda s: s.row_colour(3, 1, 12) == RED, "entry 1 highlighted after Down")
    game.keys("Up")
    game.wait_until(lambda s: s.row_colour(8, 1, 8) == RED, "6)CREATE highlighted again")
    game.keys("Return")
    game.wait_row(1, "NAME-? ", column=1)
    game.type("BOB")
    shot = game.wait_row(1, "NAME-? BOB", column=1)
    check(shot.row_colour(1, 1, 10) == RED, "the name prompt should be red")
    compare_with_reference(shot, "creation_name_prompt", t)
    game.keys("Return")
    game.wait_row(1, "POINTS LEFT- 200 ", column=1)
    game.keys(*"11122333")
    shot = game.wait_row(5, "SUPER  - 15 ", column=1)
    for row, text in ((1, "POINTS LEFT- 192 "), (3, "HEALTH - 3 "), (4, "ATT POW- 2 ")):
        check(shot.row_text(row).startswith(text), f"creation row {row}: {shot.row_text(row)!r}")
    compare_with_reference(shot, "creation_points", t)
    # Taking a point back, and "4" with health above 0 only.
    game.keys("4", "4", "4", "4")
    shot = game.wait_row(3, "HEALTH - 0 ", column=1)
    check(shot.row_text(1).startswith("POINTS LEFT- 195 "), "points after taking health back")
    game.keys("0")
    shot = game.wait_row(1, "AND THE MAIN EVENT.....", column=1)
    check(shot.row_text(2).rstrip() == "BOB", "the created boxer's name on row 2")
    check(shot.row_text(3).rstrip() == "VS.", "VS. on row 3")
    opponent_on_main_event(shot)
    check(shot.row_text(5).rstrip() == "ROUND 1.......FIGHT!", "round line")
    game.close_window()
    game.expect_clean_exit()


@suite.case
def main_event_against_reference(t):
    """Tolmire Brackweld's main event, compared with the reference when the
    draw gives the same opponent, else outside the opponent's row."""
    game = t.start()
    reach_menu(game, "1")
    game.keys("Down", "Return")
    shot = game.wait_row(1, "AND THE MAIN EVENT.....", column=1)
    check(shot.row_text(2).rstrip() == "TOLMIRE BRACKWELD", "player's name")
    opponent = opponent_on_main_event(shot)
    check(opponent != "TOLMIRE BRACKWELD", "the opponent is never the player's boxer")
    # The reference has Jorn Vaske on row 4; another opponent leaves it out.
    compare_with_reference(shot, "main_event", t, () if opponent == "JORN VASKE" else (4,))
    # The three-second wait ends on its own and the fight begins.
    shot = game.wait_until(lambda s: s.row_text(1)[35:41] == "HEALTH", "the fight", timeout=6)
    health = {"JORN VASKE": 180, "TOLMIRE BRACKWELD": 185, "SALVONTE VOK": 190,
              "TORVECK KRUX": 180, "ZEMAR QUINTERRA": 140}
    check_fight_screen(shot, "TOLMIRE BRACKWELD", opponent, 185, health[opponent])
    check(clock_text(shot) in (180, 179), f"clock at the start: {shot.row_text(3)[34:44]!r}")
    game.close_window()
    game.expect_clean_exit()
