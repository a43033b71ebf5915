"""The game as a person plays it: its fixed texts, the key presses that
reach each screen from the start, and checks of the screens that several
suites read."""

import os
import re
import time

from .checks import check
from .screen import CYAN, GREEN, REFERENCE_DIR, WIDTH, Shot, read_png_rgb

ROSTER = ["JORN VASKE", "TOLMIRE BRACKWELD", "SALVONTE VOK", "TORVECK KRUX", "ZEMAR QUINTERRA"]
DIFFICULTY_LINES = [
    "1) I WANT MY MOMMY!        EASY",
    "2) BE FAIR!                NORMAL",
    "3) GOLDEN GLOVES           HARD",
    "4) PSYCO                   EXPERT",
    "5) OH MY GOD!              NIGHTMARE!",
    "6) ONE STRIKE, YOUR OUT    NIGH-ON IMPOSSIBLE",
]
MENU_LINES = ["1)JORN VASKE", "2)TOLMIRE BRACKWELD", "3)SALVONTE VOK", "4)TORVECK KRUX",
              "5)ZEMAR QUINTERRA", "6)CREATE"]
PRESS_ANY_KEY = "Press any key to continue"

# Ctrl+Break on a PC keyboard: X reports the Pause key with Control held.
CTRL_BREAK = "ctrl+Pause"
CTRL_SCROLL_LOCK = "ctrl+Scroll_Lock"


# ---------------------------------------------------------------- paths


def reach_difficulty(game):
    return game.wait_row(6, DIFFICULTY_LINES[5], timeout=15)


def reach_menu(game, difficulty="1"):
    reach_difficulty(game)
    game.type(difficulty)
    game.keys("Return")
    return game.wait_until(lambda s: s.row_text(8).startswith("6)CREATE") and
                           s.row_text(1).startswith("CHOOSE A PLAYER-"), "the boxer menu")


def reach_creation(game, difficulty="1", name="ROCKY"):
    reach_menu(game, difficulty)
    game.keys("Up", "Return")
    game.wait_row(1, "NAME-? ", column=1)
    game.type(name)
    game.keys("Return")
    return game.wait_row(1, "POINTS LEFT- 200 ", column=1)


def reach_main_event(game, difficulty="1"):
    reach_menu(game, difficulty)
    game.keys("Return")
    return game.wait_row(1, "AND THE MAIN EVENT.....", column=1)


def reach_fight(game, difficulty="1"):
    reach_main_event(game, difficulty)
    return game.wait_until(lambda s: s.row_text(1)[35:41] == "HEALTH", "the fight screen",
                           timeout=8)


def reach_round_break(game, difficulty="0"):
    """Difficulty 0 (or any without a round clock) ends every round at once."""
    reach_main_event(game, difficulty)
    return game.wait_row(2, "PUNCHES-", timeout=8, column=1)


def pass_round_break(game):
    """Two key presses end the break; then 'ROUND n FIGHT!' stands 1.5 s."""
    game.keys("space")
    time.sleep(0.15)
    game.keys("space")


def play_round_breaks(game, on_break=None):
    """From the main event at a difficulty without a round clock (every
    round ends in its first pass) through the breaks to the points decision.
    Returns the number of breaks and how long each banner stood."""
    breaks = 0
    banner_seconds = []
    while True:
        shot = game.wait_until(
            lambda s: s.row_text(2).startswith("PUNCHES-") or
            s.row_text(1).startswith("CALCULATING SCORES"), "a round break or the decision",
            timeout=10)
        if shot.row_text(1).startswith("CALCULATING SCORES"):
            return breaks, banner_seconds
        breaks += 1
        if on_break is not None:
            on_break(breaks, shot)
        pass_round_break(game)
        banner = f"ROUND {breaks + 1}"
        game.wait_row(13, banner, timeout=5, column=37)
        shown = time.monotonic()
        game.wait_until(lambda s: banner not in s.row_text(13), "the banner to go", timeout=5,
                        interval=0.05)
        banner_seconds.append(time.monotonic() - shown)


def reach_winner(game):
    """From the decision to the winner screen. A higher score waits for a
    key; a tie goes straight on. Returns True or False for a player's win or
    loss on points, None for a tie."""
    shot = game.wait_until(lambda s: s.row_text(1).startswith("AND THE WINNER IS") or
                           "HIGHER SCORE" in s.row_text(2), "the decision", timeout=8)
    player_won = None
    if "HIGHER SCORE" in shot.row_text(2):
        player_won = "YOU WIN!" in shot.row_text(2)
        game.keys("space")
    game.wait_row(1, "AND THE WINNER IS........", timeout=5, column=1)
    return player_won


def opponent_on_main_event(shot):
    name = shot.row_text(4).rstrip()
    check(name in ROSTER, f"row 4 of the main event should name a roster boxer, not {name!r}")
    return name


def compare_with_reference(shot, name, report, blank_rows=()):
    """Pixel comparison with a reference image of the script tests, leaving
    out the text rows in blank_rows (1-based). A missing image fails."""
    path = os.path.join(REFERENCE_DIR, name + ".png")
    check(os.path.exists(path), f"no reference image {name}.png in {REFERENCE_DIR}")
    reference, mine = read_png_rgb(path), shot.rgb
    for row in blank_rows:
        start, end = (row - 1) * 16 * WIDTH * 3, row * 16 * WIDTH * 3
        reference = reference[:start] + bytes(end - start) + reference[end:]
        mine = mine[:start] + bytes(end - start) + mine[end:]
    differing = Shot(mine).differing_pixels(reference)
    check(differing == 0, f"{differing} pixels differ from {name}.png")
    report.note(f"matches {name}.png" + (f" outside rows {list(blank_rows)}" if blank_rows else ""))


# ---------------------------------------------------------------- checks


def clock_text(shot):
    """The round clock as seconds, or None: ' m : t  u ' in columns 35-44."""
    match = re.fullmatch(r" (\d) : (\d)  (\d) ", shot.row_text(3)[34:44])
    if not match:
        return None
    minutes, tens, units = (int(g) for g in match.groups())
    return minutes * 60 + tens * 10 + units


def check_fight_screen(shot, player, opponent, player_health, opponent_health):
    check(shot.row_text(1)[35:41] == "HEALTH", "no HEALTH label")
    check(shot.row_text(2)[35:42] == "STANIMA", "no STANIMA label")
    row4 = shot.row_text(4)
    check(row4[4:4 + len(player)] == player, f"row 4 should name {player!r}: {row4!r}")
    check(row4[36:39] == "VS.", f"no VS. on row 4: {row4!r}")
    check(row4[54:54 + len(opponent)] == opponent, f"row 4 should name {opponent!r}: {row4!r}")
    check(shot.row_text(5)[35:43] == "ROUND- 1", "no ROUND- 1 on row 5")
    # The health frames' top edges: one pixel per point plus the frame.
    for x0, width, colour in ((10, player_health + 2, GREEN), (410, opponent_health + 2, CYAN)):
        edge = [shot.colour(x, 10) for x in range(x0, x0 + width + 1)]
        check(all(c == colour for c in edge),
              f"health frame at x {x0} should be {width + 1} pixels of colour {colour}")
        check(shot.colour(x0 + width + 1, 10) != colour, f"health frame at x {x0} too long")


def check_table(shot, player, opponent):
    row1 = shot.row_text(1)
    check(row1[19:19 + len(player)] == player, f"table row 1 should name {player!r}: {row1!r}")
    check(row1[49:49 + len(opponent)] == opponent, f"table row 1 should name {opponent!r}")
    for row, label in enumerate(["PUNCHES-", "BLOCKS -", "HITS   -", "ATT %  -", "TOT SCR-"], 2):
        check(shot.row_text(row).startswith(label), f"table row {row} should start {label!r}")
