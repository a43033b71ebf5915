"""Window tests of recording and replay: a session with keys pressed while
the game does not read them, and recordings played back in the window.

Every session that a window test starts records itself and is replayed
headless once its test has passed (windowlib/replay_checks.py); these tests
add what the other sessions do not do."""

import time

import windowlib as wl
from windowlib import check

suite = wl.Suite()


@suite.case
def created_boxer_keys_in_counts_and_banners(t):
    """Difficulty 6 with a created boxer: every punch that lands on it is a
    knockdown. Keys pressed during the main event, the counts, a round's
    banner and the winner's banner wait in the KeyBuffer until the game
    reads them; the replay must read them at the same statements."""
    game = t.start()
    wl.reach_creation(game, difficulty="6", name="KEYS")
    game.keys(*(["1", "2"] * 100), delay_ms=15)
    game.wait_row(1, "POINTS LEFT- 0 ", timeout=10, column=1)
    game.keys("0")
    game.wait_row(1, "AND THE MAIN EVENT.....", column=1)
    game.keys("Right", "Left")
    counts_with_keys = 0
    in_a_count = False
    started = time.monotonic()
    while True:
        shot = game.shot()
        if shot.row_text(1).startswith("AND THE WINNER IS"):
            break
        down = shot.row_text(7)[27:37] == "GOES DOWN!"
        if down and not in_a_count:
            game.keys("Right", "Up", "Left")
            counts_with_keys += 1
        in_a_count = down
        if "FIGHT!" in shot.row_text(13):
            game.keys("Down")
        check(time.monotonic() - started < 240, "no winner within four minutes")
        time.sleep(0.1)
    game.keys("Right", "Left")
    game.wait_until(lambda s: s.row_text(2).strip() != "", "the winner's name", timeout=8)
    game.keys("space")
    game.wait_row(30, wl.PRESS_ANY_KEY, timeout=5, column=1)
    game.keys("space")
    game.expect_clean_exit()
    check(counts_with_keys > 0, "no count had keys pressed during it")
    t.note(f"keys pressed during {counts_with_keys} counts")


@suite.case
def replay_in_the_window(t):
    """A recording plays back in the window at the player's pace: the same
    boxers whatever the viewer presses, and it ends where the session did.
    Ctrl+Break ends a replay as it ends a game."""
    game = t.start()
    wl.reach_menu(game, "1")
    # A replay shows the menu for as long as the session did: long enough
    # for the replays below to see it between two screenshots, however
    # loaded the machine.
    time.sleep(2)
    game.keys("Down", "Down", "Return")
    shot = game.wait_row(1, "AND THE MAIN EVENT.....", column=1)
    opponent = wl.opponent_on_main_event(shot)
    game.wait_until(lambda s: s.row_text(1)[35:41] == "HEALTH", "the fight", timeout=8)
    game.keys("Right")
    time.sleep(0.5)
    game.keys("Left")
    time.sleep(0.5)
    game.close_window()
    game.expect_clean_exit()

    replay = t.start(["--replay", game.recording.path])
    replay.wait_row(8, "6)CREATE", timeout=15, column=1)
    replay.keys("Up", "Up", "Return")
    shot = replay.wait_row(1, "AND THE MAIN EVENT.....", column=1)
    check(shot.row_text(2).rstrip() == "SALVONTE VOK",
          f"the replay took {shot.row_text(2).rstrip()!r}, not the recorded boxer")
    check(wl.opponent_on_main_event(shot) == opponent, "the replay drew another opponent")
    replay.wait_until(lambda s: s.row_text(1)[35:41] == "HEALTH", "the fight", timeout=8)
    code = replay.wait_exit(timeout=15)
    check(code == 0, f"the replay ended with exit code {code}")
    with open(replay.stdout.name, encoding="utf-8") as f:
        said = f.read()
    check("the recording ends at statement" in said, f"the replay said {said!r}")

    stopped = t.start(["--replay", game.recording.path])
    stopped.wait_row(8, "6)CREATE", timeout=15, column=1)
    stopped.keys(wl.CTRL_BREAK)
    check(stopped.wait_exit(timeout=5) == 0, "Ctrl+Break did not end the replay cleanly")
