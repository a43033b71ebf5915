"""Whole games to the end, in the window: every round ended at once at
difficulty 0, the opponent winning at difficulty 6 with no key pressed,
and a created boxer of super alone; the pace of the round clock, the
count and the banners, the processor and memory on the way."""

import time

from windowlib import (BLUE, PRESS_ANY_KEY, ROSTER, Suite, check, check_table, clock_text,
                       opponent_on_main_event, play_round_breaks, reach_creation,
                       reach_difficulty, reach_fight, reach_winner)

suite = Suite()


@suite.case
def fight_at_difficulty_0(t):
    """Every round ends at once: eight breaks, the decision, the winner, the
    table, "Press any key to continue", exit 0. Processor and memory are
    measured on the way."""
    game = t.start()
    reach_difficulty(game)
    t.cost_figure("cpu % difficulty prompt", lambda: game.cpu_percent_over(10), goal=2, limit=5)
    game.type("0")
    game.keys("Return")
    game.wait_row(8, "6)CREATE", column=1)
    t.cost_figure("cpu % boxer menu", lambda: game.cpu_percent_over(10), goal=2, limit=5)
    game.keys("Return")
    shot = game.wait_row(1, "AND THE MAIN EVENT.....", column=1)
    opponent = opponent_on_main_event(shot)
    game.keys("space")  # ends the three-second wait
    measured = {}

    def on_break(number, shot):
        row1 = shot.row_text(1)
        check(row1[9:19] == "JORN VASKE", f"break {number}: player's name {row1!r}")
        check(row1[49:49 + len(opponent)] == opponent, f"break {number}: opponent's name")
        labels = ["PUNCHES-", "BLOCKS -", "HITS   -", "ATT %  -", "TOTAL  -"]
        for row, label in enumerate(labels, 2):
            check(shot.row_text(row).startswith(label), f"break {number}: row {row} label")
        if number == 1:
            measured["rss"] = game.memory_kb("VmRSS")
            t.cost_figure("cpu % round-break key wait", lambda: game.cpu_percent_over(10),
                          goal=2, limit=5)

    breaks, banner_seconds = play_round_breaks(game, on_break)
    check(breaks == 8, f"{breaks} round breaks, expected 8")
    t.cost_figure("rss growth over the fight kB",
                  lambda: game.memory_kb("VmRSS") - measured["rss"], goal=1024, limit=1024)
    # About 1.5 s.
    t.figure("'ROUND n FIGHT!' shown, s", sum(banner_seconds) / len(banner_seconds), floor=1.1,
             limit=2.0)
    player_won = reach_winner(game)
    winner_shown = time.monotonic()
    shot = game.wait_until(lambda s: s.row_text(2).strip() != "", "the winner's name", timeout=8)
    # About 3 s.
    t.figure("winner's name after, s", time.monotonic() - winner_shown, floor=2.3, limit=4.0)
    winner = shot.row_text(2).rstrip()
    if player_won is None:
        check(winner == "JORN VASKE" and shot.row_text(3).strip() == "",
              "a tie names the player with no method line")
    else:
        check(winner == ("JORN VASKE" if player_won else opponent), f"winner {winner!r}")
        check(shot.row_text(3).startswith("BY HIGHEST SCORE!"), "method line")
    game.keys("space")
    shot = game.wait_row(2, "PUNCHES-", timeout=5, column=1)
    check_table(shot, "JORN VASKE", opponent)
    shot = game.wait_row(30, PRESS_ANY_KEY, timeout=5, column=1)
    t.cost_figure("cpu % press any key", lambda: game.cpu_percent_over(10), goal=2, limit=8)
    t.cost_figure("peak rss kB (difficulty 0 session)", lambda: game.memory_kb("VmHWM"),
                  goal=64 * 1024, limit=64 * 1024)
    # Keys that come before the game has drained the KeyBuffer after the
    # message (it writes the recording's outcome first) are thrown away on
    # purpose; a person sees the message, then presses. Under a sanitizer,
    # with the figures above not taken, that moment is long enough to meet.
    time.sleep(0.5)
    game.keys("space")
    game.expect_clean_exit()


@suite.case
def fight_at_difficulty_6_without_keys(t):
    """The opponent's first landed punch knocks the player down; the count
    runs about a number a second; the opponent wins by KO or TKO."""
    game = t.start()
    shot = reach_fight(game, "6")
    opponent = shot.row_text(4)[54:].rstrip()
    rss_start = game.memory_kb("VmRSS")
    # The round clock: one displayed second per real second, judged over
    # 4 s unless a knockdown (which stops the clock) comes first.
    def down(s):
        return s.row_text(7)[27:37] == "GOES DOWN!"

    first = clock_text(game.shot())
    started = time.monotonic()
    shot = game.shot()
    while not down(shot) and time.monotonic() - started < 4:
        time.sleep(0.2)
        shot = game.shot()
    if not down(shot) and first is not None and clock_text(shot) is not None:
        shown = first - clock_text(shot)
        elapsed = time.monotonic() - started
        t.note(f"the round clock moved {shown} s in {elapsed:.1f} s")
        t.figure("round clock off over 4 s, s", abs(shown - elapsed), limit=1.2)
    if not down(shot):
        shot = game.wait_until(down, "a knockdown", timeout=60)
    check(shot.row_text(6)[27:37] == "JORN VASKE", "the player is the one down")
    counts = []
    while True:
        shot = game.shot()
        if shot.row_text(1).startswith("AND THE WINNER IS"):
            break
        number = shot.row_text(13)[39:42].strip()
        if number.isdigit() and (not counts or counts[-1][0] != int(number)):
            counts.append((int(number), time.monotonic()))
        check(game.running(), "the program ended during the fight")
        check(time.monotonic() - started < 240, "no winner within four minutes")
        time.sleep(0.1)
    # Each sighting is late by up to one screenshot, so the pace is judged
    # over the whole count, and only over three steps or more.
    # Each knockdown counts afresh from 0: its own run of numbers. A gap of
    # two seconds between numbers means a screenshot missed the start of the
    # next count, which then begins a run of its own.
    runs, steps, seconds = [], 0, 0.0
    for number, seen in counts:
        if runs and number == runs[-1][-1][0] + 1 and seen - runs[-1][-1][1] < 2.0:
            runs[-1].append((number, seen))
        else:
            runs.append([(number, seen)])
    for run in runs:
        steps += run[-1][0] - run[0][0]
        seconds += run[-1][1] - run[0][1]
    if steps >= 3:
        t.figure("count step, s", seconds / steps, floor=0.75, limit=1.3)
    else:
        t.note(f"the count seen over {steps} steps only: its pace not judged")
    shot = game.wait_until(lambda s: s.row_text(2).strip() != "", "the winner's name", timeout=8)
    check(shot.row_text(2).rstrip() == opponent, f"the opponent should win: {shot.row_text(2)!r}")
    method = shot.row_text(3).rstrip()
    check(method in ("BY A KNOCKOUT! (KO)", "BY A TECHNICAL KNOCKOUT (TKO)"), f"method {method!r}")
    t.note(f"opponent won {method}")
    t.cost_figure("rss growth over the fight kB (difficulty 6)",
                  lambda: game.memory_kb("VmRSS") - rss_start, goal=1024, limit=1024)
    game.keys("space")
    shot = game.wait_row(2, "PUNCHES-", timeout=5, column=1)
    check_table(shot, "JORN VASKE", opponent)
    game.wait_row(30, PRESS_ANY_KEY, timeout=5, column=1)
    game.keys("space")
    game.expect_clean_exit()


@suite.case
def created_boxer_all_super(t):
    """200 points in super, 0 health and 0 attack: down at the first landed
    punch, up again with 0 health; the opponent wins."""
    game = t.start()
    reach_creation(game, difficulty="6", name="SUPERONLY")
    game.keys(*(["3"] * 200), delay_ms=15)
    shot = game.wait_row(1, "POINTS LEFT- 0 ", timeout=10, column=1)
    check(shot.row_text(5).startswith("SUPER  - 1000 "), f"super {shot.row_text(5)!r}")
    game.keys("3")  # no points left: nothing
    time.sleep(0.3)
    check(game.shot().row_text(5).startswith("SUPER  - 1000 "), "super grew without points")
    game.keys("0")
    game.wait_row(1, "AND THE MAIN EVENT.....", column=1)
    shot = game.wait_until(lambda s: s.row_text(1)[35:41] == "HEALTH", "the fight", timeout=6)
    # 0 health: a bar one pixel wide at x 11; stamina frame degenerate at x 10.
    check(shot.colour(11, 15) == BLUE and shot.colour(12, 15) != BLUE, "0-health bar")
    shot = game.wait_until(lambda s: s.row_text(7)[27:37] == "GOES DOWN!", "a knockdown",
                           timeout=60)
    check(shot.row_text(6)[27:36] == "SUPERONLY", "the created boxer is down")
    shot = game.wait_row(1, "AND THE WINNER IS", timeout=180, column=1)
    shot = game.wait_until(lambda s: s.row_text(2).strip() != "", "the winner's name", timeout=8)
    check(shot.row_text(2).rstrip() in ROSTER, "the opponent wins")
    game.keys("space")
    game.wait_row(30, PRESS_ANY_KEY, timeout=5, column=1)
    game.keys("space")
    game.expect_clean_exit()
