"""The window tests' library: the real executable under a private Xvfb,
played as a person plays it.

Keys go in through xdotool, the window is closed as a window manager closes
it, and the window's pixels are read back with ImageMagick's import and read
as the game's text cells with its own font (screen, xserver, game, scaled);
play holds the game's texts and the ways to each screen; runner runs suites
of cases side by side. Every session records itself and is replayed
headless once its case has passed (replay_checks).

Only the Python standard library and the command-line tools Xvfb, xdotool
and ImageMagick are used (libX11 through ctypes for the close message, the
keyboard map and a covering window).
"""

from .checks import TestFailure, check
from .game import SANITIZER_REPORT, Game
from .play import (CTRL_BREAK, CTRL_SCROLL_LOCK, DIFFICULTY_LINES, MENU_LINES, PRESS_ANY_KEY,
                   ROSTER, check_fight_screen, check_table, clock_text, compare_with_reference,
                   opponent_on_main_event, pass_round_break, play_round_breaks, reach_creation,
                   reach_difficulty, reach_fight, reach_main_event, reach_menu, reach_round_break,
                   reach_winner)
from .runner import Suite, TestRun, main
from .scaled import PAGE_HEIGHT, PAGE_WIDTH, CoveringWindow, Image, ScaledGame
from .screen import (BLACK, BLUE, COLOUR_INDEX, COLOURS, COLUMNS, CYAN, GREEN, HEIGHT, RED,
                     REFERENCE_DIR, REPO, ROWS, WHITE, WIDTH, Shot, read_png_rgb)
from .xserver import XServer, Xlib

__all__ = [
    "BLACK", "BLUE", "COLOUR_INDEX", "COLOURS", "COLUMNS", "CTRL_BREAK", "CTRL_SCROLL_LOCK",
    "CYAN", "DIFFICULTY_LINES", "GREEN", "HEIGHT", "MENU_LINES", "PAGE_HEIGHT", "PAGE_WIDTH",
    "PRESS_ANY_KEY", "RED", "REFERENCE_DIR", "REPO", "ROSTER", "ROWS", "SANITIZER_REPORT",
    "WHITE", "WIDTH", "CoveringWindow", "Game", "Image", "ScaledGame", "Shot", "Suite",
    "TestFailure", "TestRun", "XServer", "Xlib", "check", "check_fight_screen", "check_table",
    "clock_text", "compare_with_reference", "main", "opponent_on_main_event", "pass_round_break",
    "play_round_breaks", "reach_creation", "reach_difficulty", "reach_fight", "reach_main_event",
    "reach_menu", "reach_round_break", "reach_winner", "read_png_rgb",
]
