"""Window tests of what the program adds around the game: Print Screen, the
bell's tone, the window's scale and the remembered settings.

Each run of the program gets a home and configuration folder of its own
(HOME and XDG_CONFIG_HOME), so that no test reads or writes the settings of
the user running the tests."""

import array
import os
import re
import sys
import time

import windowlib as wl


SAMPLE_RATE = 48000
BELL_FREQUENCY = 783.99
BELL_SECONDS = 0.2
TONE_PEAK = 8192

suite = wl.Suite()


def wait_for_stderr(game, pattern, timeout=5):
    """The first match of pattern in the program's standard error."""
    deadline = time.monotonic() + timeout
    while True:
        found = re.search(pattern, game.stderr_text(), re.MULTILINE)
        if found:
            return found
        wl.check(time.monotonic() < deadline,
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
    wl.check(sounding, f"only silence in {path} ({len(samples)} samples)")
    first, last = sounding[0], sounding[-1]
    crossings = []
    for i in range(first, last):
        before, after = samples[i], samples[i + 1]
        if (before < 0 <= after) or (before > 0 >= after):
            crossings.append(i + before / (before - after))
    wl.check(len(crossings) > 100, f"{len(crossings)} zero crossings: no tone")
    frequency = (len(crossings) - 1) / 2 / ((crossings[-1] - crossings[0]) / SAMPLE_RATE)
    peak = max(abs(samples[i]) for i in range(first, last + 1))
    return (last - first + 1) / SAMPLE_RATE, frequency, peak


@suite.case
def print_screen_saves_the_page(t):
    """Print Screen at the difficulty screen: a PNG equal to the reference
    picture of that screen, in the pictures folder's Boxing folder, and no key
    for the game."""
    game = t.start(env={"HOME": t.path("home"), "XDG_CONFIG_HOME": t.path("config")})
    wl.reach_difficulty(game)
    game.type("5")
    prompt = game.wait_row(7, "5", column=1).row_text(7)
    game.keys("Print")
    saved = wait_for_stderr(game, r"^boxing: screenshot saved to (.*)$").group(1)
    folder = t.path("home", "Pictures", "Boxing")
    wl.check(os.path.dirname(saved) == folder, f"saved to {saved}, not in {folder}")
    wl.check(re.fullmatch(r"boxing-\d{8}-\d{6}\.png", os.path.basename(saved)),
             f"the picture's name: {os.path.basename(saved)}")
    reference = wl.read_png_rgb(os.path.join(wl.REFERENCE_DIR, "difficulty_screen.png"))
    differing = wl.Shot(wl.read_png_rgb(saved)).differing_pixels(reference)
    wl.check(differing == 0, f"{differing} pixels of the screenshot differ from the reference")
    # The key reached no KeyBuffer: the typed line is still the 5 alone.
    time.sleep(0.3)
    wl.check(game.shot().row_text(7) == prompt, "the prompt changed after Print Screen")
    game.close_window()
    game.expect_clean_exit()


@suite.case
def ctrl_g_sounds_the_tone(t):
    """Ctrl+G at the difficulty prompt prints the bell: 0.2 s of the tone
    through the disk audio driver, from an audio thread that starts then."""
    tone_file = t.path("tone.raw")
    game = t.start(env={"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": tone_file})
    prompt = wl.reach_difficulty(game).row_text(7)
    time.sleep(0.5)
    threads_before = thread_count(game)
    wl.check(not os.path.exists(tone_file), "audio was opened before the bell rang")
    game.keys("ctrl+g")
    time.sleep(1.0)
    threads_after = thread_count(game)
    wl.check(threads_after > threads_before,
             f"no audio thread started with the bell ({threads_before} threads, then "
             f"{threads_after})")
    wl.check(game.shot().row_text(7) == prompt, "the bell added something to the prompt")
    game.close_window()
    game.expect_clean_exit()
    seconds, frequency, peak = tone_in_file(tone_file)
    t.note(f"the tone: {seconds * 1000:.1f} ms at {frequency:.2f} Hz, peak {peak}")
    wl.check(abs(seconds - BELL_SECONDS) <= 0.01, f"the tone lasted {seconds:.4f} s")
    wl.check(abs(frequency - BELL_FREQUENCY) <= BELL_FREQUENCY * 0.005,
             f"the tone's pitch is {frequency:.2f} Hz")
    wl.check(abs(peak - TONE_PEAK) <= TONE_PEAK * 0.02, f"the tone's peak is {peak}")


@suite.case
def bell_without_a_device_is_silent(t):
    """With no sound card the bell is its pause alone, with no message."""
    # An empty driver name lets SDL look for a device as it does by default.
    game = t.start(env={"SDL_AUDIODRIVER": ""})
    wl.reach_difficulty(game)
    game.keys("ctrl+g")
    time.sleep(1.0)
    game.type("1")
    game.keys("Return")
    game.wait_row(1, "CHOOSE A PLAYER-", column=1)
    game.close_window()
    game.expect_clean_exit()
    wl.check(game.stderr_text() == "", f"messages: {game.stderr_text()[-400:]!r}")


@suite.case
def unwritable_settings_folder_does_not_stop_the_game(t):
    """A file where the configuration folder should be: one line says so,
    and the game plays on."""
    blocked = t.path("config")
    with open(blocked, "w") as f:
        f.write("not a folder\n")
    game = t.start(env={"XDG_CONFIG_HOME": blocked})
    wl.reach_difficulty(game)
    game.close_window()
    game.expect_clean_exit()
    lines = game.stderr_text().splitlines()
    wl.check(len(lines) == 1 and "boxing/boxing.conf" in lines[0] and "Not a directory" in lines[0],
             f"standard error: {lines}")


@suite.case
def scale_2_opens_1280x960(t):
    """--scale 2 on a screen that holds it: a 1280x960 window."""
    t.server = wl.XServer("1600x1200x24")
    try:
        game = t.start(arguments=["--scale", "2"], size=(1280, 960))
        game.close_window()
        game.expect_clean_exit()
    finally:
        t.server.stop()


@suite.case
def restart_after_alt_enter_is_full_screen(t):
    """Alt+Enter to full screen, close; the next start is in full screen."""
    env = {"HOME": t.path("home"), "XDG_CONFIG_HOME": t.path("config")}
    game = t.start(env=env)
    wl.reach_difficulty(game)
    game.keys("alt+Return")
    time.sleep(0.5)
    game.close_window()
    game.expect_clean_exit()
    with open(t.path("config", "boxing", "boxing.conf")) as f:
        saved = f.read()
    wl.check(re.search(r"^fullscreen = true$", saved, re.MULTILINE),
             f"the settings file after Alt+Enter:\n{saved}")
    # Full screen is the whole of Xvfb's 1024x768 screen.
    again = t.start(env=env, size=(1024, 768))
    again.close_window()
    again.expect_clean_exit()


@suite.case
def alt_with_the_keypad_enter_is_no_full_screen(t):
    """Alt with the keypad's Enter is that key with Alt: no full screen and
    no Enter for the menu. Alt with the main Enter is full screen."""
    game = t.start()
    wl.reach_menu(game)
    game.keys("alt+KP_Enter")
    time.sleep(0.6)
    wl.check(game.window_size() == "640x480", f"the window went to {game.window_size()}")
    wl.check(game.shot().row_text(1).startswith("CHOOSE A PLAYER-"), "the menu took an Enter")
    game.keys("alt+Return")
    deadline = time.monotonic() + 5
    while game.window_size() != "1024x768":
        wl.check(time.monotonic() < deadline, "Alt+Enter did not go to full screen")
        time.sleep(0.05)
    game.close_window()
    game.expect_clean_exit()


@suite.case
def bad_bind_lines_are_told_escaped_and_the_game_goes_on(t):
    """Bind lines that name an unknown key (with a terminal escape in it),
    F1, an empty item, or that take the keyboard's last Enter: each is told
    once on standard error with its bytes escaped and keeps what the game
    key had; F1 still opens the controls screen, Enter still confirms."""
    env = {"HOME": t.path("home"), "XDG_CONFIG_HOME": t.path("config")}
    os.makedirs(t.path("config", "boxing"))
    with open(t.path("config", "boxing", "boxing.conf"), "w") as f:
        f.write("bind.digit3 = \x1b[31mRED\nbind.down = F1, Down\nbind.right = Right,, D\n"
                "bind.fullscreen = Enter\nbind.enter =\n")
    game = t.start(env=env)
    wl.reach_difficulty(game)
    said = game.stderr_text()
    wl.check("\x1b" not in said, f"a raw escape on the terminal: {said!r}")
    for line, words in ((1, "unknown key or button \"\\e[31mRED\""), (2, "F1"),
                        (3, "empty item"), (4, "Enter moves from bind.enter"),
                        (5, "without a key of the keyboard")):
        wl.check(len(re.findall(rf"boxing\.conf:{line}: .*{re.escape(words)}", said)) == 1,
                 f"line {line} not told once with {words!r}: {said}")
    game.keys("F1")
    game.wait_until(lambda s: s.pixel(320, 40) == (0x00, 0x00, 0xAA), "the controls screen")
    game.keys("Escape")
    game.wait_until(lambda s: s.pixel(320, 40) != (0x00, 0x00, 0xAA), "the screen to close")
    # The keypad's Enter is left to confirm the prompt and the menus (the
    # main Enter is full screen now).
    game.type("1")
    game.keys("KP_Enter")
    game.wait_row(8, "6)CREATE", column=1)
    game.keys("KP_Enter")
    game.wait_row(1, "AND THE MAIN EVENT.....", column=1)
    game.close_window()
    game.expect_clean_exit()
