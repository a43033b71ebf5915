"""Window cases for the controls screen: F1 opens it over the page, a key
bound there acts in the game and is still bound after a restart, and the
round clock stands still while it is open.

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


@suite.case
def controls_screen_binding_survives_a_restart(t):
    """W bound to Left on the controls screen: saved at once in the settings
    file, and after a restart W throws the left punch."""
    env = {"HOME": t.path("home"), "XDG_CONFIG_HOME": t.path("config")}
    settings = t.path("config", "boxing", "boxing.conf")
    game = t.start(env=env)
    reach_difficulty(game)
    game.keys("F1")
    game.wait_until(controls_shown, "the controls screen")
    # The first line is Left: Enter, then the key to add.
    # (The box is not on black: the screen reader cannot read its text.)
    game.keys("Return")
    time.sleep(0.3)
    game.keys("w")
    time.sleep(0.3)
    game.keys("Escape")
    game.wait_until(lambda s: not controls_shown(s), "the controls screen to close")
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
