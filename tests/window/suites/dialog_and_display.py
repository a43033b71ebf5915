"""The runtime-error dialog in full screen, and the display going away.

The dialog comes from the window probe (sdl12_tests' disabled WindowProbe
test: the key E raises error 5 and prints "answered" once the dialog is
answered Yes; a No ends it), since the game itself raises no error. In full
screen a click lands where the pointer is, outside the dialog it answers
nothing, and Alt+Enter never answers it. When the X server ends in the
middle of a round, after Alt+Enter, the game ends with exit status 101 and
one line, the full screen saved in the settings and the recording ended."""

import os
import time

import windowlib as wl
from windowlib import ScaledGame, check

suite = wl.Suite()

# The dialog's buttons on a 640x480 page, in page pixels (the box in the
# middle of the page), and where the page is in full screen on 1024x768: at
# factor 1 in the middle.
YES = (279, 279)
NO = (359, 279)
FULL_SCREEN_PICTURE = (192, 144)


def start_probe(t):
    probe = os.path.join(os.path.dirname(os.path.abspath(t.executable)), "tests",
                         "sdl12_tests")
    game = ScaledGame(probe, t.server, t.output_dir, f"{t.name}-{len(t.games)}",
                      ("--gtest_also_run_disabled_tests", "--gtest_filter=WindowProbe.*"),
                      record=False)
    t.games.append(game)
    check(game.window is not None, "the probe opened no window")
    return game


def probe_says(game, line):
    """The line is on the probe's standard output (its reports) or error (the
    dialog's text, as the host prints it)."""
    game.stdout.flush()
    with open(os.path.join(game.workdir, "stdout"), encoding="utf-8", errors="replace") as f:
        said = f.read().splitlines()
    return line in said or line in game.stderr_text().splitlines()


def wait_for_line(game, line, timeout=5):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if probe_says(game, line):
            return
        time.sleep(0.05)
    raise wl.TestFailure(f"the probe never printed {line!r}")


def wait_for_full_screen(game, timeout=5):
    """The window at the desktop's size (its pixels are not read: while the
    mode changes, a screenshot can catch the window between two sizes)."""
    deadline = time.monotonic() + timeout
    while game.geometry()[2:] != (1024, 768):
        if time.monotonic() > deadline:
            raise wl.TestFailure(f"not in full screen after {timeout} s")
        time.sleep(0.05)
    time.sleep(0.3)


def open_dialog_in_full_screen(game, full_screen_first):
    game.keys("space")
    wait_for_line(game, "mode 12")
    if full_screen_first:
        game.keys("alt+Return")
        wait_for_full_screen(game)
    game.keys("e")
    wait_for_line(game, "Continue?")
    time.sleep(0.3)  # drawn at the next refresh


def click_window(game, point):
    x, y = point
    game.xdotool("mousemove", "--window", str(game.window), str(x), str(y))
    time.sleep(0.2)
    game.xdotool("click", "1")
    time.sleep(0.3)


def in_full_screen(page_point):
    return (page_point[0] + FULL_SCREEN_PICTURE[0], page_point[1] + FULL_SCREEN_PICTURE[1])


@suite.case
def dialog_clicked_in_full_screen(t):
    game = start_probe(t)
    open_dialog_in_full_screen(game, full_screen_first=True)
    click_window(game, (10, 10))
    check(not probe_says(game, "answered"), "a click outside the picture answered the dialog")
    click_window(game, in_full_screen(YES))
    wait_for_line(game, "answered")
    game.keys("e")
    time.sleep(0.5)
    click_window(game, in_full_screen(NO))
    game.expect_clean_exit(timeout=5)


@suite.case
def alt_enter_with_the_dialog_open_answers_nothing(t):
    game = start_probe(t)
    open_dialog_in_full_screen(game, full_screen_first=False)
    # Quick, with Alt released at once: it came in one batch of events with
    # the Enter it modifies.
    game.keys("alt+Return", delay_ms=1)
    wait_for_full_screen(game)
    check(not probe_says(game, "answered"), "Alt+Enter answered the dialog")
    game.keys("Return")
    wait_for_line(game, "answered")
    game.close_window()
    game.expect_clean_exit(timeout=5)


@suite.case
def display_lost_mid_round_after_alt_enter(t):
    server = wl.XServer()
    game = wl.Game(t.executable, server, t.output_dir, f"{t.name}-{len(t.games)}")
    t.games.append(game)
    try:
        wl.reach_fight(game)
        game.keys("alt+Return")
        time.sleep(1)
        game.keys("Right")
        time.sleep(0.3)
    finally:
        server.stop()
    code = game.wait_exit(timeout=10)
    stderr = game.stderr_text().strip().splitlines()
    check(code == 101, f"exit status {code} when the display went away, expected 101")
    check(stderr == ["boxing: the display went away; the game ends"],
          f"standard error: {stderr}")
    settings = os.path.join(game.home, ".config", "boxing", "boxing.conf")
    with open(settings, encoding="utf-8") as f:
        check("fullscreen = true" in f.read().splitlines(), "the full screen was not saved")
    with open(game.recording.path, encoding="utf-8") as f:
        last = f.read().splitlines()[-1]
    check(last.startswith("end ") and last.endswith(" stopped"),
          f"the recording's last line is {last!r}, not its end")
