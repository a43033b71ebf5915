"""Window cases for the controls screen: F1 opens it over the page, a key
bound there acts in the game and is still bound after a restart, the keys
it cannot bind are refused and the one left of Z on a German keyboard has a
name, and the round clock stands still while it is open.

"""

import time

from windowlib import Suite, check, clock_text, reach_difficulty, reach_fight

suite = Suite()

# The box's title bar: the dialog's blue, at the top of the centred box.
TITLE_POINT = (320, 40)
TITLE_BLUE = (0x00, 0x00, 0xAA)
LEFT_ARM = (240, 470)
YELLOW = 14


def controls_shown(shot):
    return shot.pixel(*TITLE_POINT) == TITLE_BLUE


def left_arm_shown(shot):
    return shot.colour(*LEFT_ARM) == YELLOW


def add_to_left(game, *keys, check_between=None):
    """F1, Enter on the first line (Left), then the keys pressed while the
    screen waits for the key to add, then Escape. (The box is not on black:
    the screen reader cannot read its text.)"""
    game.keys("F1")
    game.wait_until(controls_shown, "the controls screen")
    game.keys("Return")
    time.sleep(0.3)
    for key in keys:
        game.keys(key)
        time.sleep(0.2)
    if check_between:
        check_between()
    game.keys("Escape")
    game.wait_until(lambda s: not controls_shown(s), "the controls screen to close")


@suite.case
def controls_screen_binding_survives_a_restart(t):
    """W bound to Left on the controls screen: saved at once in the settings
    file, and after a restart W throws the left punch."""
    env = {"HOME": t.path("home"), "XDG_CONFIG_HOME": t.path("config")}
    settings = t.path("config", "boxing", "boxing.conf")
    game = t.start(env=env)
    reach_difficulty(game)
    add_to_left(game, "w")
    with open(settings) as f:
        saved = f.read()
    check("bind.left = Left, Pad.DpadLeft, Pad.LeftStickLeft, Pad.X, Pad.LeftShoulder, W\n"
          in saved, f"the binding is not in the settings file:\n{saved}")
    # The key typed nothing at the prompt while the screen was open.
    check(game.shot().row_text(7)[0] not in "wW", "W was typed at the prompt")
    game.close_window()
    check(game.wait_exit() == 0, "the first run did not end with 0")

    again = t.start(env=env)
    reach_fight(again)
    again.keys("w")
    again.wait_until(left_arm_shown, "W's left punch after the restart", timeout=3,
                     interval=0.05)
    again.close_window()
    again.wait_exit()


@suite.case
def controls_screen_holds_the_round_clock(t):
    """Three seconds with the controls screen open move the round clock by
    no more than the second it was in; closed, it runs again."""
    game = t.start()
    reach_fight(game)
    time.sleep(1.2)
    before = clock_text(game.wait_until(lambda s: clock_text(s) is not None, "the clock"))
    game.keys("F1")
    game.wait_until(controls_shown, "the controls screen")
    time.sleep(3)
    check(controls_shown(game.shot()), "the controls screen closed by itself")
    game.keys("Escape")
    shot = game.wait_until(lambda s: not controls_shown(s) and clock_text(s) is not None,
                           "the clock again")
    after = clock_text(shot)
    t.figure("round clock moved while the controls screen was open, s", abs(after - before),
             limit=2)
    time.sleep(2.5)
    later = clock_text(game.wait_until(lambda s: clock_text(s) is not None, "the clock"))
    check(later != after, f"the clock stands at {after} s after the screen closed")
    game.close_window()
    game.wait_exit()


def settings_text(t):
    try:
        with open(t.path("config", "boxing", "boxing.conf")) as f:
            return f.read()
    except FileNotFoundError:
        return ""


@suite.case
def controls_screen_refuses_the_modifiers_and_binds_alt_enter(t):
    """Waiting for the key to add to Left: Ctrl, Shift, Alt and the Windows
    key are refused (the screen says so and waits on); Alt+Enter is then
    bound as Alt+Enter, taken from full screen, and changes no window. The
    next start reads every line back without a word."""
    env = {"HOME": t.path("home"), "XDG_CONFIG_HOME": t.path("config")}
    game = t.start(env=env)
    reach_difficulty(game)

    def window_stays():
        time.sleep(0.3)
        check(game.window_size() == "640x480", f"the window changed: {game.window_size()}")
    add_to_left(game, "ctrl", "shift", "alt", "super", "alt+Return", check_between=window_stays)
    saved = settings_text(t)
    check("bind.left = Left, Pad.DpadLeft, Pad.LeftStickLeft, Pad.X, Pad.LeftShoulder, "
          "Alt+Enter\n" in saved and "bind.fullscreen =\n" in saved,
          f"the bindings saved:\n{saved}")
    game.close_window()
    check(game.wait_exit() == 0, "the first run did not end with 0")
    again = t.start(env=env)
    reach_difficulty(again)
    again.close_window()
    again.expect_clean_exit()
    check(again.stderr_text() == "", f"the settings read back with: {again.stderr_text()}")


@suite.case
def german_key_left_of_z_binds_by_its_name(t):
    """On a German keyboard the key left of Z (< and >) is bound as
    IntlBackslash, read back at the next start and throws the left punch."""
    env = {"HOME": t.path("home"), "XDG_CONFIG_HOME": t.path("config")}
    t.server.set_layout("de")
    try:
        game = t.start(env=env)
        reach_difficulty(game)
        add_to_left(game, "less")
        saved = settings_text(t)
        check("Pad.LeftShoulder, IntlBackslash\n" in saved, f"the bindings saved:\n{saved}")
        game.close_window()
        check(game.wait_exit() == 0, "the first run did not end with 0")
        again = t.start(env=env)
        reach_fight(again)
        check(again.stderr_text() == "", f"the settings read back with: {again.stderr_text()}")
        again.keys("less")
        again.wait_until(left_arm_shown, "the left punch of the key left of Z", timeout=3,
                         interval=0.05)
        again.close_window()
        again.wait_exit()
    finally:
        t.server.set_layout("us")
