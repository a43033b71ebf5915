#!/usr/bin/env python3
"""Window tests of what the program adds around the game: Print Screen, the
bell's tone, the window's scale and the remembered settings.

Each run of the program gets a home and configuration folder of its own
(HOME and XDG_CONFIG_HOME), so that no test reads or writes the settings of
the user running the tests. The helpers are window_tests.py's.

Usage: desktop_tests.py EXECUTABLE [--only NAME ...] [--list] [--output DIR]
"""

import argparse
import array
import os
import re
import shutil
import sys
import tempfile
import time

import window_tests as wt


SAMPLE_RATE = 48000
BELL_FREQUENCY = 783.99
BELL_SECONDS = 0.2
TONE_PEAK = 8192

TESTS = []


def desktop_test(skip=None):
    def register(function):
        function.skip_reason = skip
        TESTS.append(function)
        return function
    return register


class DesktopRun(wt.TestRun):
    """A test run whose games may take arguments, environment variables and
    another window size."""

    def __init__(self, function, executable, server, output_dir):
        super().__init__(function, executable, server, output_dir)
        self.folder = tempfile.mkdtemp(prefix="boxing-desktop-")

    def start(self, arguments=(), env=None, size=(wt.WIDTH, wt.HEIGHT)):
        game = wt.Game(self.executable, self.server, self.output_dir,
                       f"{self.name}-{len(self.games)}", arguments, env, size)
        self.games.append(game)
        return game

    def path(self, *names):
        return os.path.join(self.folder, *names)


def wait_for_stderr(game, pattern, timeout=5):
    """The first match of pattern in the program's standard error."""
    deadline = time.monotonic() + timeout
    while True:
        found = re.search(pattern, game.stderr_text(), re.MULTILINE)
        if found:
            return found
        wt.check(time.monotonic() < deadline,
                 f"nothing like {pattern!r} on standard error: {game.stderr_text()[-400:]!r}")
        time.sleep(0.05)


def thread_count(game):
    return len(os.listdir(f"/proc/{game.process.pid}/task"))


def tone_in_file(path):
    """(seconds, frequency, peak) of the sound in a raw signed 16-bit file of
    SAMPLE_RATE samples a second, from its first to its last sample that is
    not silent. A stereo file (SDL may open the device so) holds each sample
    twice."""
    samples = array.array("h")
    with open(path, "rb") as f:
        samples.frombytes(f.read())
    if sys.byteorder == "big":
        samples.byteswap()
    if len(samples) % 2 == 0 and samples[0::2] == samples[1::2]:
        samples = samples[0::2]
    sounding = [i for i, value in enumerate(samples) if value != 0]
    wt.check(sounding, f"only silence in {path} ({len(samples)} samples)")
    first, last = sounding[0], sounding[-1]
    crossings = []
    for i in range(first, last):
        before, after = samples[i], samples[i + 1]
        if (before < 0 <= after) or (before > 0 >= after):
            crossings.append(i + before / (before - after))
    wt.check(len(crossings) > 100, f"{len(crossings)} zero crossings: no tone")
    frequency = (len(crossings) - 1) / 2 / ((crossings[-1] - crossings[0]) / SAMPLE_RATE)
    peak = max(abs(samples[i]) for i in range(first, last + 1))
    return (last - first + 1) / SAMPLE_RATE, frequency, peak


@desktop_test()
def print_screen_saves_the_page(t):
    """Print Screen at the difficulty screen: a PNG equal to the reference
    picture of that screen, in the pictures folder's Boxing folder, and no key
    for the game."""
    game = t.start(env={"HOME": t.path("home"), "XDG_CONFIG_HOME": t.path("config")})
    wt.reach_difficulty(game)
    game.type("5")
    prompt = game.wait_row(7, "5", column=1).row_text(7)
    game.keys("Print")
    saved = wait_for_stderr(game, r"^boxing: screenshot saved to (.*)$").group(1)
    folder = t.path("home", "Pictures", "Boxing")
    wt.check(os.path.dirname(saved) == folder, f"saved to {saved}, not in {folder}")
    wt.check(re.fullmatch(r"boxing-\d{8}-\d{6}\.png", os.path.basename(saved)),
             f"the picture's name: {os.path.basename(saved)}")
    reference = wt.read_png_rgb(os.path.join(wt.REFERENCE_DIR, "difficulty_screen.png"))
    differing = wt.Shot(wt.read_png_rgb(saved)).differing_pixels(reference)
    wt.check(differing == 0, f"{differing} pixels of the screenshot differ from the reference")
    # The key reached no KeyBuffer: the typed line is still the 5 alone.
    time.sleep(0.3)
    wt.check(game.shot().row_text(7) == prompt, "the prompt changed after Print Screen")
    game.close_window()
    game.expect_clean_exit()


@desktop_test()
def ctrl_g_sounds_the_tone(t):
    """Ctrl+G at the difficulty prompt prints the bell: 0.2 s of the tone
    through the disk audio driver, from an audio thread that starts then."""
    tone_file = t.path("tone.raw")
    game = t.start(env={"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": tone_file})
    prompt = wt.reach_difficulty(game).row_text(7)
    time.sleep(0.5)
    threads_before = thread_count(game)
    wt.check(not os.path.exists(tone_file), "audio was opened before the bell rang")
    game.keys("ctrl+g")
    time.sleep(1.0)
    threads_after = thread_count(game)
    wt.check(threads_after > threads_before,
             f"no audio thread started with the bell ({threads_before} threads, then "
             f"{threads_after})")
    wt.check(game.shot().row_text(7) == prompt, "the bell added something to the prompt")
    game.close_window()
    game.expect_clean_exit()
    seconds, frequency, peak = tone_in_file(tone_file)
    t.note(f"the tone: {seconds * 1000:.1f} ms at {frequency:.2f} Hz, peak {peak}")
    wt.check(abs(seconds - BELL_SECONDS) <= 0.01, f"the tone lasted {seconds:.4f} s")
    wt.check(abs(frequency - BELL_FREQUENCY) <= BELL_FREQUENCY * 0.005,
             f"the tone's pitch is {frequency:.2f} Hz")
    wt.check(abs(peak - TONE_PEAK) <= TONE_PEAK * 0.02, f"the tone's peak is {peak}")


@desktop_test()
def bell_without_a_device_is_silent(t):
    """With no sound card the bell is its pause alone, with no message."""
    # An empty driver name lets SDL look for a device as it does by default.
    game = t.start(env={"SDL_AUDIODRIVER": ""})
    wt.reach_difficulty(game)
    game.keys("ctrl+g")
    time.sleep(1.0)
    game.type("1")
    game.keys("Return")
    game.wait_row(1, "CHOOSE A PLAYER-", column=1)
    game.close_window()
    game.expect_clean_exit()
    wt.check(game.stderr_text() == "", f"messages: {game.stderr_text()[-400:]!r}")


@desktop_test()
def unwritable_settings_folder_does_not_stop_the_game(t):
    """A file where the configuration folder should be: one line says so,
    and the game plays on."""
    blocked = t.path("config")
    with open(blocked, "w") as f:
        f.write("not a folder\n")
    game = t.start(env={"XDG_CONFIG_HOME": blocked})
    wt.reach_difficulty(game)
    game.close_window()
    game.expect_clean_exit()
    lines = game.stderr_text().splitlines()
    wt.check(len(lines) == 1 and "boxing/boxing.conf" in lines[0] and "Not a directory" in lines[0],
             f"standard error: {lines}")


@desktop_test()
def scale_2_opens_1280x960(t):
    """--scale 2 on a screen that holds it: a 1280x960 window."""
    t.server = wt.XServer("1600x1200x24")
    try:
        game = t.start(arguments=["--scale", "2"], size=(1280, 960))
        game.close_window()
        game.expect_clean_exit()
    finally:
        t.server.stop()


@desktop_test()
def restart_after_alt_enter_is_full_screen(t):
    """Alt+Enter to full screen, close; the next start is in full screen."""
    env = {"HOME": t.path("home"), "XDG_CONFIG_HOME": t.path("config")}
    game = t.start(env=env)
    wt.reach_difficulty(game)
    game.keys("alt+Return")
    time.sleep(0.5)
    game.close_window()
    game.expect_clean_exit()
    with open(t.path("config", "boxing", "boxing.conf")) as f:
        saved = f.read()
    wt.check(re.search(r"^fullscreen = true$", saved, re.MULTILINE),
             f"the settings file after Alt+Enter:\n{saved}")
    # Full screen is the whole of Xvfb's 1024x768 screen.
    again = t.start(env=env, size=(1024, 768))
    again.close_window()
    again.expect_clean_exit()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("executable")
    parser.add_argument("--only", action="append", default=[], help="run tests matching this")
    parser.add_argument("--list", action="store_true")
    parser.add_argument("--output", default=None, help="where screenshots of failures go")
    args = parser.parse_args()

    tests = [f for f in TESTS if not args.only or any(p in f.__name__ for p in args.only)]
    if args.list:
        for f in tests:
            print(f.__name__)
        return 0
    output_dir = args.output or os.path.join(os.path.dirname(os.path.abspath(args.executable)),
                                             "window-test-output")
    os.makedirs(output_dir, exist_ok=True)

    passed, failed, skipped = [], [], []
    server = wt.XServer()
    try:
        for function in tests:
            if function.skip_reason:
                skipped.append(function.__name__)
                print(f"skip {function.__name__}: {function.skip_reason}", flush=True)
                continue
            run = DesktopRun(function, args.executable, server, output_dir)
            error, seconds = run.run()
            shutil.rmtree(run.folder, ignore_errors=True)
            (passed if error is None else failed).append(function.__name__)
            print(f"{'ok  ' if error is None else 'FAIL'} {function.__name__} ({seconds:.1f} s)",
                  flush=True)
            for note in run.notes:
                print(f"     {note}", flush=True)
            if error is not None:
                print("     " + error.replace("\n", "\n     "), flush=True)
    finally:
        server.stop()
    print(f"\n{len(passed)} passed, {len(failed)} failed, {len(skipped)} skipped "
          "(desktop window tests)")
    if failed:
        print("failed: " + ", ".join(failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
