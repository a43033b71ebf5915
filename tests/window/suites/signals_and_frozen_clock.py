"""Window cases for the ends that come from outside the window and for a
start on a wall clock that does not move: each stop signal at start-up, at
the menu and in a round; the signals the game leaves alone or ignores."""

import os
import signal
import time

from windowlib import Suite, check, reach_difficulty, reach_fight, reach_menu

suite = Suite()

# Debian's libfaketime: an absolute FAKETIME stops the wall clock there; the
# monotonic clock, which SDL's ticks follow, keeps running.
FAKETIME_LIBRARY = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"
FROZEN_CLOCK = {"LD_PRELOAD": FAKETIME_LIBRARY, "FAKETIME": "2024-01-01 12:00:00",
                "FAKETIME_DONT_FAKE_MONOTONIC": "1"}

STOP_SIGNALS = [signal.SIGTERM, signal.SIGINT, signal.SIGHUP]


def start(t, frozen=False, under=(), **options):
    """A game with every signal at its default, on a frozen wall clock if
    asked, under the command `under`. An ignored signal stays ignored across
    exec, and the game keeps its stop signals so; the runner itself may have
    been started with some ignored (a background job of a shell without job
    control ignores SIGINT and SIGQUIT)."""
    if frozen:
        check(os.path.exists(FAKETIME_LIBRARY), f"no {FAKETIME_LIBRARY} (Debian's libfaketime)")
    return t.start(prefix=["env", "--default-signal", *under],
                   env=FROZEN_CLOCK if frozen else None, **options)


def caught_signals(game):
    """The mask of the signals the process has handlers for."""
    try:
        with open(f"/proc/{game.process.pid}/status") as f:
            for line in f:
                if line.startswith("SigCgt:"):
                    return int(line.split()[1], 16)
    except OSError:
        pass
    return 0


def wait_for_handlers(game):
    """Waits until the program has its stop-signal handlers in: the first
    thing its start-up does."""
    wanted = sum(1 << (number - 1) for number in STOP_SIGNALS)
    deadline = time.monotonic() + 10
    while caught_signals(game) & wanted != wanted:
        check(game.running(), f"the program ended at start-up (exit {game.process.poll()})")
        check(time.monotonic() < deadline, "no handlers for the stop signals after 10 s")
        time.sleep(0.005)


def windows_of(game):
    return game.xdotool("search", "--pid", str(game.process.pid)).split()


def in_the_clock_wait(game):
    """Start-up on a frozen clock, in its 1.5 s wait for the wall clock:
    the handlers are in, the window is not open yet."""
    wait_for_handlers(game)
    check(not windows_of(game), "the window opened before the signal was sent")


MOMENTS = [
    # name, on a frozen clock, how the game gets there
    ("start_up", True, in_the_clock_wait),
    ("menu", False, reach_menu),
    ("round", False, lambda game: reach_fight(game, "1")),
]


def make_signal_test(moment, frozen, reach, number):
    name = signal.Signals(number).name

    def signal_test(t):
        game = start(t, frozen=frozen, wait_for_window=not frozen)
        reach(game)
        sent = time.monotonic()
        os.kill(game.process.pid, number)
        game.wait_exit(timeout=5)
        t.figure(f"exit after {name} at {moment}, s", time.monotonic() - sent, limit=1.0)
        game.expect_clean_exit()
    signal_test.__name__ = f"{name.lower()}_at_{moment}"
    signal_test.__doc__ = f"{name} at {moment}: the orderly stop, exit 0 within 1 s"
    return signal_test


for _moment, _frozen, _reach in MOMENTS:
    for _number in STOP_SIGNALS:
        suite.case(make_signal_test(_moment, _frozen, _reach, _number))


@suite.case
def frozen_clock_start_up(t):
    """A wall clock that does not move: start-up gives up its wait for the
    next second after 1.5 s, and the game runs."""
    game = start(t, frozen=True, wait_for_window=False)
    wait_for_handlers(game)
    begun = time.monotonic()
    # The first refresh after start-up opens the window.
    while not windows_of(game):
        check(game.running(), f"the program ended at start-up (exit {game.process.poll()})")
        check(time.monotonic() - begun < 10, "no window 10 s after the start")
        time.sleep(0.01)
    t.figure("start-up on a frozen clock, s", time.monotonic() - begun, limit=2.0)
    game.find_window()
    reach_difficulty(game)
    game.close_window()
    game.expect_clean_exit()


@suite.case
def sigpipe_is_ignored(t):
    game = start(t)
    reach_menu(game)
    os.kill(game.process.pid, signal.SIGPIPE)
    time.sleep(0.5)
    check(game.running(), f"SIGPIPE ended the program (exit {game.process.poll()})")
    game.keys("Return")
    game.wait_row(1, "AND THE MAIN EVENT.....", column=1)
    game.close_window()
    game.expect_clean_exit()


@suite.case
def sigquit_keeps_its_default(t):
    """SIGQUIT ends the program at once, as its default does (the core dump
    itself is turned off here)."""
    game = start(t, under=["prlimit", "--core=0"])
    reach_menu(game)
    os.kill(game.process.pid, signal.SIGQUIT)
    code = game.wait_exit(timeout=5)
    check(code == -signal.SIGQUIT, f"exit {code}, expected the end by SIGQUIT")


@suite.case
def sighup_under_nohup_is_ignored(t):
    """Started under nohup, the game outlives the terminal that started it."""
    game = start(t, under=["nohup"])
    reach_menu(game)
    os.kill(game.process.pid, signal.SIGHUP)
    time.sleep(0.5)
    check(game.running(), f"SIGHUP ended the program under nohup (exit {game.process.poll()})")
    game.close_window()
    game.expect_clean_exit()
