"""Window tests of the display: the real executable on desktops of several
sizes and depths under Xvfb.

On a 1920x1080 desktop the window opens at factor 2 (each page pixel a 2x2
block, the window halved equal to the reference image), follows a resize,
shows its pixels again when a window that covered it goes, and Alt+Enter goes
to full screen at the desktop's size (the page at factor 2 in the middle),
then to the 4:3 fill, then back, once per press. On a 320x240 desktop the
window's corner is on screen and full screen shows the whole page scaled
down. On 8-bit and 16-bit desktops the game shows the difficulty screen or
ends within 2 s with its message and exit code 100. The processor use at
factor 2 and the peak resident size at factor 4 are measured.

Each test starts an X server of its own; the game in a window of any size
is windowlib's ScaledGame."""

import functools
import os
import time

import windowlib as wl
from windowlib import PAGE_WIDTH, CoveringWindow, ScaledGame, check


def differing_pixels(a, b):
    if len(a) != len(b):
        return max(len(a), len(b)) // 3
    return sum(1 for i in range(0, len(a), 3) if a[i:i + 3] != b[i:i + 3])


def reference(name):
    return wl.read_png_rgb(os.path.join(wl.REFERENCE_DIR, name + ".png"))


# ---------------------------------------------------------------- the tests

suite = wl.Suite()


def display_test(screen):
    """A test on an X server of its own with a screen of that size and depth."""
    def register(function):
        @functools.wraps(function)
        def on_its_own_screen(t):
            t.server = wl.XServer(screen)
            try:
                function(t)
            finally:
                t.server.stop()
        return suite.case(on_its_own_screen)
    return register


def start(t):
    """The game in a window of any size, as one of the test's games."""
    game = ScaledGame(t.executable, t.server, t.output_dir, f"{t.name}-{len(t.games)}")
    t.games.append(game)
    return game


def difficulty_screen_with_5(game):
    """The difficulty screen with "5" typed: the reference image's screen."""
    wl.reach_difficulty(game)
    game.type("5")
    return game.wait_row(7, "5", column=1)


def expect_page(image, picture, what):
    differing = differing_pixels(image.page(picture), reference("difficulty_screen"))
    check(differing == 0, f"{what}: {differing} page pixels differ from difficulty_screen.png")


@display_test("1920x1080x24")
def opens_at_factor_2_in_whole_blocks(t):
    game = start(t)
    game.wait_size(1280, 960)
    difficulty_screen_with_5(game)
    image = game.image()
    check(image.blocks_are_one_colour(2), "a 2x2 block of the window holds two colours")
    expect_page(image, (0, 0, 1280, 960), "the window halved")
    game.close_window()
    game.expect_clean_exit()


@display_test("1920x1080x24")
def resized_window_shows_factor_1_centred_on_black(t):
    game = start(t)
    difficulty_screen_with_5(game)
    game.xdotool("windowsize", str(game.window), "1000", "800")
    game.wait_size(1000, 800)
    picture = (180, 160, 640, 480)
    game.wait_until(lambda s: game.last_image.black_outside(picture) and
                    s.row_text(7).startswith("5"), "the page at factor 1 in the middle")
    expect_page(game.last_image, picture, "the resized window")
    game.close_window()
    game.expect_clean_exit()


@display_test("1920x1080x24")
def uncovered_window_is_drawn_again_at_once(t):
    game = start(t)
    difficulty_screen_with_5(game)
    before = game.image()
    cover = CoveringWindow(game.server.display, game.geometry())
    try:
        cover.show()
        time.sleep(0.3)
        covered = game.image()
        check(differing_pixels(covered.rgb, before.rgb) > 0, "the other window hid nothing")
        cover.hide()
        time.sleep(0.1)
        after = game.image()
    finally:
        cover.close()
    differing = differing_pixels(after.rgb, before.rgb)
    check(differing == 0, f"100 ms after the other window went, {differing} pixels are not the game's")
    game.close_window()
    game.expect_clean_exit()


def full_screen_pictures():
    return {"whole factor": (320, 60, 1280, 960), "4:3": (240, 0, 1440, 1080)}


@display_test("1920x1080x24")
def alt_enter_steps_through_full_screen_and_back(t):
    game = start(t)
    difficulty_screen_with_5(game)
    for state, picture in full_screen_pictures().items():
        game.keys("alt+Return")
        game.picture = picture
        game.wait_size(1920, 1080)
        game.wait_until(lambda s: game.last_image.black_outside(picture) and
                        s.row_text(7).startswith("5"), f"full screen, {state}")
        expect_page(game.last_image, picture, f"full screen, {state}")
    game.keys("alt+Return")
    game.picture = None
    game.wait_size(1280, 960)
    game.wait_row(7, "5", column=1)
    expect_page(game.image(), (0, 0, 1280, 960), "back in the window")
    game.close_window()
    game.expect_clean_exit()


@display_test("1920x1080x24")
def alt_enter_acts_once_per_press(t):
    """Held, it steps once; pressed in quick succession, once per press."""
    game = start(t)
    difficulty_screen_with_5(game)
    whole_factor = full_screen_pictures()["whole factor"]

    def settle_in_full_screen(what):
        game.picture = whole_factor
        game.wait_size(1920, 1080)
        time.sleep(1)  # any step still to come has come
        game.wait_until(lambda s: game.last_image.black_outside(whole_factor) and
                        s.row_text(7).startswith("5"), what)

    game.xdotool("keydown", "alt", "keydown", "Return")
    time.sleep(1.5)
    game.xdotool("keyup", "Return", "keyup", "alt")
    settle_in_full_screen("one step for a held Alt+Enter")
    # Five presses 15 ms apart: from full screen five steps around the cycle
    # of three end in the window; seven more end in full screen again.
    game.keys(*["alt+Return"] * 5, delay_ms=15)
    game.picture = None
    game.wait_size(1280, 960, timeout=15)
    time.sleep(1)
    check(game.geometry()[2:] == (1280, 960), "five quick presses did not end in the window")
    game.keys(*["alt+Return"] * 7, delay_ms=15)
    settle_in_full_screen("seven quick presses")
    game.close_window()
    game.expect_clean_exit()


@display_test("320x240x24")
def small_desktop_keeps_the_corner_on_screen_and_shrinks_full_screen(t):
    game = start(t)
    left, top, width, height = game.geometry()
    check(left >= 0 and top >= 0, f"the window's corner is at {left},{top}, off the screen")
    # The 640x480 window cannot be read off a 320x240 screen: the prompt is
    # waited for, and typed at, blind.
    time.sleep(3)
    game.type("5")
    game.keys("alt+Return")
    game.wait_size(320, 240)
    time.sleep(0.5)
    image = game.image()
    expected = reference("difficulty_screen")
    shrunk = b"".join(expected[((2 * y) * PAGE_WIDTH + 2 * x) * 3:((2 * y) * PAGE_WIDTH + 2 * x) * 3 + 3]
                      for y in range(240) for x in range(320))
    differing = differing_pixels(image.rgb, shrunk)
    check(differing == 0, f"the page scaled down to the screen: {differing} pixels differ")
    game.close_window()
    game.expect_clean_exit()


def shows_the_difficulty_screen_or_ends_at_once(t):
    """Either the difficulty screen (colours within the display's depth) or,
    within 2 s, "Unable to open the window: ..." and exit code 100."""
    game = start(t)
    if game.window is None:
        code = game.wait_exit(5)
        error = game.stderr_text()
        t.note(f"ended after {game.ended_after:.2f} s with {code}: {error.strip()[-120:]}")
        t.figure(f"{t.name}: seconds to the end", game.ended_after, goal=2, limit=2)
        check(code == 100, f"exit code {code}, expected 100")
        check("Unable to open the window: " in error, f"no message on standard error: {error!r}")
        return
    t.note("the window opened")
    game.snap_colours = True
    difficulty_screen_with_5(game)
    image = game.image()
    expect_page(image, game.window_picture(image.width, image.height), "the difficulty screen")
    t.figure(f"{t.name}: cpu %", game.cpu_percent_over(3), goal=2, limit=5)
    game.close_window()
    game.expect_clean_exit()


@display_test("1024x768x8")
def eight_bit_display(t):
    shows_the_difficulty_screen_or_ends_at_once(t)


@display_test("1024x768x16")
def sixteen_bit_display(t):
    shows_the_difficulty_screen_or_ends_at_once(t)


@display_test("1920x1080x24")
def processor_use_at_factor_2(t):
    game = start(t)
    game.wait_size(1280, 960)
    wl.reach_difficulty(game)
    time.sleep(1)
    t.figure("cpu % at the difficulty prompt, factor 2", game.cpu_percent_over(10), goal=1,
             limit=5)
    wl.reach_fight(game, "1")
    t.figure("cpu % in a round, factor 2", game.cpu_percent_over(10), goal=2, limit=10)
    game.close_window()
    game.expect_clean_exit()


@display_test("3840x2160x24")
def peak_resident_size_at_factor_4(t):
    game = start(t)
    game.wait_size(2560, 1920)
    wl.reach_fight(game, "1")
    time.sleep(5)
    # The 8-bit window surface keeps it under the goal; 32 bits there (72 MB)
    # fail the test.
    t.figure("peak rss kB at factor 4", game.memory_kb("VmHWM"), goal=64 * 1024,
             limit=64 * 1024)
    game.close_window()
    game.expect_clean_exit()
