"""Window cases for the game controller: a whole game played with a pad
alone, a pad pulled out in the middle of a punch, and one plugged in during
a round.

There is no real pad (or /dev/uinput) on a test machine: the library
libvirtual_pad.so, built beside the executable from ../virtual_pad/, is
preloaded into the game and attaches one of SDL 2's virtual controllers,
which SDL 1.2 over SDL 2 finds as it finds a real one. Its buttons and axes
are set by lines appended to a file (virtual_pad/virtual_pad.cpp says
which).

"""

import os
import subprocess
import tempfile
import time

from windowlib import PRESS_ANY_KEY, Suite, check, reach_difficulty, reach_fight

suite = Suite()

# The standard controller's buttons and axes, in SDL's order.
A, B, X, Y, BACK, GUIDE, START = 0, 1, 2, 3, 4, 5, 6
DPAD_UP, DPAD_DOWN, DPAD_LEFT, DPAD_RIGHT = 11, 12, 13, 14

# A tap holds a button over at least one of the host's event passes (32 ms).
TAP_SECONDS = 0.09

# The player's left arm, drawn only while the left punch runs.
LEFT_ARM = (240, 470)
YELLOW = 14


class VirtualPad:
    """The commands file of one game's virtual pad."""

    def __init__(self, executable, plugged=True, mapped=True):
        self.library = os.path.join(os.path.dirname(os.path.abspath(executable)),
                                    "libvirtual_pad.so")
        check(os.path.exists(self.library),
              f"no {self.library}: the build needs SDL 2's headers (libsdl2-dev)")
        handle, self.path = tempfile.mkstemp(prefix="boxing-pad-")
        os.close(handle)
        if not plugged:
            self.send("unplugged")
        elif not mapped:
            self.send("joystick")

    def env(self, executable):
        # A sanitizer's runtime must come first among the preloaded libraries.
        preload = [self.library]
        linked = subprocess.run(["ldd", executable], capture_output=True, text=True).stdout
        for line in linked.splitlines():
            if "libasan" in line or "libtsan" in line:
                preload.insert(0, line.split("=>")[1].split()[0])
        return {"LD_PRELOAD": ":".join(preload), "BOXING_VIRTUAL_PAD": self.path}

    def send(self, *lines):
        with open(self.path, "a") as f:
            for line in lines:
                f.write(line + "\n")

    def hold(self, button, down=True):
        self.send(f"button {button} {1 if down else 0}")

    def tap(self, *buttons):
        for button in buttons:
            self.hold(button)
            time.sleep(TAP_SECONDS)
            self.hold(button, False)
            time.sleep(TAP_SECONDS)

    def remove(self):
        os.unlink(self.path)


def start_with_pad(t, plugged=True, mapped=True):
    pad = VirtualPad(t.executable, plugged, mapped)
    game = t.start(env=pad.env(t.executable))
    return game, pad


def left_arm_shown(shot):
    return shot.colour(*LEFT_ARM) == YELLOW


@suite.case
def pad_plays_a_whole_game(t):
    """Difficulty 0 typed with the pad, a boxer named and built with it, the
    round breaks and the end passed with its buttons: the keyboard is never
    touched, and the recording replays headless to the same outcome."""
    game, pad = start_with_pad(t)
    try:
        reach_difficulty(game)
        # Down from an empty place is the last of "1234567890.-": three go
        # back to 0. Then Start is Enter.
        pad.tap(DPAD_DOWN)
        game.wait_until(lambda s: s.row_text(7)[0] == "-", "- typed")
        pad.tap(DPAD_DOWN, DPAD_DOWN)
        game.wait_until(lambda s: s.row_text(7)[0] == "0" and s.row_text(7)[1] != ".",
                        "- changed into 0")
        pad.tap(START)
        game.wait_row(8, "6)CREATE", column=1)
        # Up from the first boxer is "6)CREATE"; A takes it.
        pad.tap(DPAD_UP)
        game.wait_until(lambda s: s.row_colour(8, 1, 8) == 4, "6)CREATE in red")
        pad.tap(A)
        game.wait_row(1, "NAME-? ", column=1)
        # "AB": A, move on, then B (two steps up from an empty place).
        pad.tap(DPAD_UP, DPAD_RIGHT, DPAD_UP, DPAD_UP)
        game.wait_row(1, "NAME-? AB", column=1)
        pad.tap(START)
        game.wait_row(1, "POINTS LEFT- 200 ", column=1)
        # Three health, two attack, one super (5), then done.
        pad.tap(DPAD_UP, DPAD_UP, DPAD_UP, DPAD_RIGHT, DPAD_RIGHT, Y)
        shot = game.wait_row(1, "POINTS LEFT- 194 ", column=1)
        check(shot.row_text(3).startswith("HEALTH - 3 "), f"health: {shot.row_text(3)!r}")
        check(shot.row_text(4).startswith("ATT POW- 2 "), f"attack: {shot.row_text(4)!r}")
        check(shot.row_text(5).startswith("SUPER  - 5 "), f"super: {shot.row_text(5)!r}")
        pad.tap(START)
        game.wait_row(1, "AND THE MAIN EVENT.....", column=1)
        pad.tap(B)  # ends the three-second wait
        breaks = 0
        while True:
            shot = game.wait_until(
                lambda s: s.row_text(2).startswith("PUNCHES-") or
                s.row_text(1).startswith("CALCULATING SCORES") or
                s.row_text(1).startswith("AND THE WINNER IS"), "a break or the decision",
                timeout=15)
            if not shot.row_text(2).startswith("PUNCHES-"):
                break
            breaks += 1
            pad.tap(B, X)
            banner = f"ROUND {breaks + 1}"
            game.wait_row(13, banner, timeout=5, column=37)
            game.wait_until(lambda s: banner not in s.row_text(13), "the banner to go",
                            timeout=5, interval=0.05)
        check(breaks == 8, f"{breaks} round breaks, expected 8")
        shot = game.wait_until(lambda s: s.row_text(1).startswith("AND THE WINNER IS") or
                               "HIGHER SCORE" in s.row_text(2), "the decision", timeout=10)
        if "HIGHER SCORE" in shot.row_text(2):
            pad.tap(A)
        game.wait_until(lambda s: s.row_text(1).startswith("AND THE WINNER IS") and
                        s.row_text(2).strip(), "the winner's name", timeout=10)
        pad.tap(Y)
        game.wait_row(30, PRESS_ANY_KEY, timeout=10, column=1)
        # The keys still in the ring from the screens before are taken first
        # (10 ms each), and a press among them would be taken with them.
        time.sleep(0.5)
        pad.tap(A)
        game.expect_clean_exit()
    finally:
        pad.remove()


@suite.case
def pad_pulled_out_mid_punch_releases_the_key(t):
    """X held is the left arrow held: the key repeats and the left punch goes
    on and on. Pulled out with X still down, the key comes up: the punch
    running ends and no other starts."""
    game, pad = start_with_pad(t)
    try:
        reach_difficulty(game)
        pad.tap(DPAD_UP, START)  # difficulty 1
        game.wait_row(8, "6)CREATE", column=1)
        pad.tap(A)
        game.wait_row(1, "AND THE MAIN EVENT.....", column=1)
        pad.tap(B)
        game.wait_until(lambda s: s.row_text(1)[35:41] == "HEALTH", "the fight screen",
                        timeout=8)
        pad.hold(X)
        game.wait_until(left_arm_shown, "the left punch", timeout=3, interval=0.05)
        time.sleep(1.5)  # past the first repeat: punch after punch
        # (A shot may fall in the pass or two between two punches.)
        game.wait_until(left_arm_shown, "the punches to go on while X is held", timeout=1,
                        interval=0.05)
        pad.send("detach")
        # The pull-out reaches the game at its next event pass; a punch that
        # the repeat started before then may still run, and a shot taken in
        # the gap between two punches must not count as the end.
        time.sleep(0.3)
        # The punch running ends (a punch is about a second); none follows.
        game.wait_until(lambda s: not left_arm_shown(s), "the punch to end", timeout=3,
                        interval=0.05)
        ended = time.monotonic()
        while time.monotonic() - ended < 2.0:
            check(not left_arm_shown(game.shot()), "a punch started after the pad was pulled out")
            time.sleep(0.1)
        game.close_window()
        game.wait_exit()
    finally:
        pad.remove()


@suite.case
def pad_plugged_in_mid_round_works_within_two_seconds(t):
    """No pad at the start; one plugged in during the round, its X held from
    the moment it is in, throws the left punch within two seconds."""
    game, pad = start_with_pad(t, plugged=False)
    try:
        reach_fight(game)
        time.sleep(0.5)
        pad.send("attach")
        plugged = time.monotonic()
        pad.hold(X)
        game.wait_until(left_arm_shown, "the left punch from the new pad", timeout=2.5,
                        interval=0.05)
        took = time.monotonic() - plugged
        t.figure("plugged-in pad's first punch after, s", took, goal=2.0, limit=2.5)
        pad.hold(X, False)
        game.close_window()
        game.wait_exit()
    finally:
        pad.remove()


@suite.case
def a_punch_held_on_the_pad_outlasts_a_tap_of_the_keyboard(t):
    """X held is the left arrow held; a tap of the keyboard's Left meanwhile
    is one more holder of that key, not its release: the punches go on."""
    game, pad = start_with_pad(t)
    try:
        reach_fight(game)
        pad.hold(X)
        game.wait_until(left_arm_shown, "the left punch", timeout=3, interval=0.05)
        time.sleep(1.2)
        game.keys("Left")
        # Past the punch running at the tap, the repeat of X's key starts
        # the next ones.
        time.sleep(1.2)
        game.wait_until(left_arm_shown, "the punches to go on while X is held", timeout=2,
                        interval=0.05)
        pad.hold(X, False)
        game.close_window()
        game.wait_exit()
    finally:
        pad.remove()


@suite.case
def a_joystick_without_a_mapping_plays_with_a_default_layout(t):
    """A joystick SDL has no game-controller mapping for is named once on
    standard error and plays: its button 2 is X, the left punch."""
    game, pad = start_with_pad(t, mapped=False)
    try:
        reach_fight(game)
        said = game.stderr_text()
        check(said.count("has no game-controller mapping") == 1 and
              "SDL_GAMECONTROLLERCONFIG" in said, f"standard error: {said!r}")
        pad.hold(2)
        game.wait_until(left_arm_shown, "the left punch of its button 2", timeout=3,
                        interval=0.05)
        pad.hold(2, False)
        time.sleep(2.5)  # the pads are looked for again each second at rest
        check(game.stderr_text().count("has no game-controller mapping") == 1,
              f"told more than once: {game.stderr_text()!r}")
        game.close_window()
        game.wait_exit()
    finally:
        pad.remove()
