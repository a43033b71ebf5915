#!/usr/bin/env python3
"""Window tests: the real executable under Xvfb, played as a person plays it.

Keys go in through xdotool (XTEST, as from a keyboard), the window is closed
through WM_DELETE_WINDOW as a window manager closes it, and the window's
pixels are read back with ImageMagick's import. Text on the screen is read
cell by cell with the program's own 8x16 font, so the tests can check the
screens whose contents are random (the opponent, the count) as well as
compare the fixed ones with the reference images of the script tests.

Usage: window_tests.py EXECUTABLE [CASE_FILE ...] [--jobs N] [--only NAME ...]
                        [--list] [--output DIR] [--sanitized]
Further case files import this one as window_tests and register their cases
with @window_test; they run together with these.
Only the Python standard library and the command-line tools Xvfb, xdotool
and ImageMagick are used (libX11 through ctypes for the close message and the
keyboard map).
"""

import argparse
import ctypes
import gzip
import importlib.util
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import traceback

import replay_checks

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
REFERENCE_DIR = os.path.join(REPO, "tests", "data")

WIDTH, HEIGHT = 640, 480
COLUMNS, ROWS = 80, 30

# The 16 colours of the game's palette, as the window shows them.
COLOURS = [
    (0x00, 0x00, 0x00), (0x00, 0x00, 0xAA), (0x00, 0xAA, 0x00), (0x00, 0xAA, 0xAA),
    (0xAA, 0x00, 0x00), (0xAA, 0x00, 0xAA), (0xAA, 0x55, 0x00), (0xAA, 0xAA, 0xAA),
    (0x55, 0x55, 0x55), (0x55, 0x55, 0xFF), (0x55, 0xFF, 0x55), (0x55, 0xFF, 0xFF),
    (0xFF, 0x55, 0x55), (0xFF, 0x55, 0xFF), (0xFF, 0xFF, 0x55), (0xFF, 0xFF, 0xFF),
]
BLACK, BLUE, GREEN, CYAN, RED, WHITE = 0, 1, 2, 3, 4, 15
COLOUR_INDEX = {rgb: i for i, rgb in enumerate(COLOURS)}

ROSTER = ["JORN VASKE", "TOLMIRE BRACKWELD", "SALVONTE VOK", "TORVECK KRUX", "ZEMAR QUINTERRA"]
DIFFICULTY_LINES = [
    "1) I WANT MY MOMMY!        EASY",
    "2) BE FAIR!                NORMAL",
    "3) GOLDEN GLOVES           HARD",
    "4) PSYCO                   EXPERT",
    "5) OH MY GOD!              NIGHTMARE!",
    "6) ONE STRIKE, YOUR OUT    NIGH-ON IMPOSSIBLE",
]
MENU_LINES = ["1)JORN VASKE", "2)TOLMIRE BRACKWELD", "3)SALVONTE VOK", "4)TORVECK KRUX",
              "5)ZEMAR QUINTERRA", "6)CREATE"]
PRESS_ANY_KEY = "Press any key to continue"

# Ctrl+Break on a PC keyboard: X reports the Pause key with Control held.
CTRL_BREAK = "ctrl+Pause"
CTRL_SCROLL_LOCK = "ctrl+Scroll_Lock"


# The first line of a sanitizer's report on standard error.
SANITIZER_REPORT = re.compile(r"(WARNING|ERROR): \w+Sanitizer: [^\n]*")


class TestFailure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise TestFailure(message)


# ---------------------------------------------------------------- the font


def load_font():
    """The 256 glyphs of 16 rows each, from the program's generated table."""
    table = os.path.join(REPO, "src", "screen", "font_data.cpp")
    if os.path.exists(table):
        with open(table, encoding="utf-8") as f:
            source = re.sub(r"//[^\n]*", "", f.read())
        body = source[source.index("{") + 1:source.rindex("}")]
        data = bytes(int(token, 16) for token in re.findall(r"0x([0-9a-fA-F]{2})", body))
        if len(data) == 256 * 16:
            return data
    with gzip.open("/usr/share/consolefonts/default8x16.psf.gz") as f:
        psf = f.read()
    return psf[4:4 + 256 * 16]


def glyph_lookup(font):
    """Bitmap (16 row bytes) -> code page 437 code; printable codes win."""
    order = list(range(32, 127)) + list(range(128, 255)) + list(range(1, 32)) + [127, 0, 255]
    lookup = {}
    for code in order:
        lookup.setdefault(font[code * 16:(code + 1) * 16], code)
    return lookup


GLYPHS = glyph_lookup(load_font())

# Code page 437 shows symbols at the positions of the control codes.
CONTROL_SYMBOLS = ("\u0000☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼")


def cp437_character(code):
    if code < 32:
        return CONTROL_SYMBOLS[code]
    if code == 127:
        return "⌂"
    return bytes([code]).decode("cp437")


# ---------------------------------------------------------------- screens


class Shot:
    """One screenshot of the window: 640x480 RGB bytes."""

    def __init__(self, rgb):
        self.rgb = rgb

    def pixel(self, x, y):
        i = (y * WIDTH + x) * 3
        return tuple(self.rgb[i:i + 3])

    def colour(self, x, y):
        return COLOUR_INDEX.get(self.pixel(x, y), -1)

    def cell(self, row, column):
        """(character, foreground colour index) of a text cell, 1-based.

        A cell that holds more than one colour besides the background (a
        drawing over it) reads as '?'."""
        x0, y0 = (column - 1) * 8, (row - 1) * 16
        colours = set()
        for y in range(y0, y0 + 16):
            i = (y * WIDTH + x0) * 3
            row_bytes = self.rgb[i:i + 24]
            for x in range(8):
                colours.add(bytes(row_bytes[x * 3:x * 3 + 3]))
        black = bytes(COLOURS[BLACK])
        others = colours - {black}
        if not others:
            return " ", BLACK
        if len(others) > 1:
            return "?", -1
        fg = others.pop()
        bitmap = bytearray(16)
        for y in range(16):
            i = ((y0 + y) * WIDTH + x0) * 3
            bits = 0
            for x in range(8):
                if self.rgb[i + x * 3:i + x * 3 + 3] == fg:
                    bits |= 0x80 >> x
            bitmap[y] = bits
        code = GLYPHS.get(bytes(bitmap))
        fg_index = COLOUR_INDEX.get(tuple(fg), -1)
        if code is None:
            return "?", fg_index
        return cp437_character(code), fg_index

    def row_text(self, row):
        return "".join(self.cell(row, column)[0] for column in range(1, COLUMNS + 1))

    def row_colour(self, row, column, length):
        """The single foreground colour of a stretch of text, or -1."""
        colours = {self.cell(row, c)[1] for c in range(column, column + length)
                   if self.cell(row, c)[0] != " "}
        return colours.pop() if len(colours) == 1 else -1

    def text(self, first=1, last=ROWS):
        return "\n".join(self.row_text(r).rstrip() for r in range(first, last + 1))

    def differing_pixels(self, other_rgb):
        if len(other_rgb) != len(self.rgb):
            return WIDTH * HEIGHT
        count = 0
        a, b = self.rgb, other_rgb
        for i in range(0, len(a), 3):
            if a[i:i + 3] != b[i:i + 3]:
                count += 1
        return count

    def save(self, path):
        subprocess.run(["convert", "-size", f"{WIDTH}x{HEIGHT}", "-depth", "8", "rgb:-", path],
                       input=self.rgb, check=False)


def read_png_rgb(path):
    return subprocess.run(["convert", path, "-depth", "8", "rgb:-"], capture_output=True,
                          check=True).stdout


# ---------------------------------------------------------------- X display


class Xlib:
    """The two things xdotool 3.2016 cannot do: close a window as a window
    manager does, and put extra key symbols on the keyboard."""

    def __init__(self, display):
        self.x = ctypes.CDLL("libX11.so.6")
        x = self.x
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XInternAtom.restype = ctypes.c_ulong
        x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x.XStringToKeysym.restype = ctypes.c_ulong
        x.XStringToKeysym.argtypes = [ctypes.c_char_p]
        x.XChangeKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                             ctypes.POINTER(ctypes.c_ulong), ctypes.c_int]
        x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                 ctypes.c_void_p]
        x.XFlush.argtypes = [ctypes.c_void_p]
        x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        x.XAutoRepeatOff.argtypes = [ctypes.c_void_p]
        self.display_name = display.encode()

    def _open(self):
        d = self.x.XOpenDisplay(self.display_name)
        if not d:
            raise TestFailure("cannot open the X display")
        return d

    def close_window(self, window):
        class ClientMessage(ctypes.Structure):
            _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                        ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                        ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                        ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

        class Event(ctypes.Union):
            _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

        d = self._open()
        try:
            event = Event()
            event.xclient.type = 33  # ClientMessage
            event.xclient.window = window
            event.xclient.message_type = self.x.XInternAtom(d, b"WM_PROTOCOLS", 0)
            event.xclient.format = 32
            event.xclient.data[0] = self.x.XInternAtom(d, b"WM_DELETE_WINDOW", 0)
            event.xclient.data[1] = 0  # CurrentTime
            self.x.XSendEvent(d, window, 0, 0, ctypes.byref(event))
            self.x.XSync(d, 0)
        finally:
            self.x.XCloseDisplay(d)

    def auto_repeat_off(self):
        d = self._open()
        try:
            self.x.XAutoRepeatOff(d)
            self.x.XSync(d, 0)
        finally:
            self.x.XCloseDisplay(d)

    def map_keys(self, keycode, names):
        d = self._open()
        try:
            symbols = (ctypes.c_ulong * len(names))()
            for i, name in enumerate(names):
                symbols[i] = self.x.XStringToKeysym(name.encode())
            self.x.XChangeKeyboardMapping(d, keycode, len(names), symbols, 1)
            self.x.XSync(d, 0)
        finally:
            self.x.XCloseDisplay(d)


class XServer:
    """A private Xvfb. -noreset keeps the keyboard map when clients leave."""

    def __init__(self, screen="1024x768x24"):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-noreset", "-nolisten", "tcp",
             "-screen", "0", screen],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        with os.fdopen(read_end, "rb") as f:
            while not number.endswith(b"\n"):
                chunk = f.read(1)
                if not chunk:
                    raise TestFailure("Xvfb did not start")
                number += chunk
        self.display = ":" + number.decode().strip()
        self.xlib = Xlib(self.display)
        # Keys for text outside ASCII: é (in code page 437) and € on the
        # key left of Z on ISO keyboards; Cyrillic я and ñ on the grave key.
        self.xlib.map_keys(94, ["eacute", "EuroSign"])
        self.xlib.map_keys(49, ["Cyrillic_ya", "ntilde"])
        # On a loaded machine a key's release can come late enough for the
        # server to repeat the key; the tests press keys, they never hold them.
        self.xlib.auto_repeat_off()

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(5)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


# ---------------------------------------------------------------- the game


class Game:
    """One run of the executable in the window. Its settings and pictures go
    to a home folder of its own unless `env` names others; `size` is the
    window it waits for. `prefix` is a command the executable runs under (one
    that execs it, so that the process stays the game's); without
    `wait_for_window` the caller looks for the window itself."""

    def __init__(self, executable, server, output_dir, name, arguments=(), env=None,
                 size=(WIDTH, HEIGHT), prefix=(), wait_for_window=True):
        self.server = server
        self.output_dir = output_dir
        self.name = name
        self.home = tempfile.mkdtemp(prefix="boxing-home-")
        self.env = dict(os.environ, DISPLAY=server.display, HOME=self.home,
                        XDG_CONFIG_HOME=os.path.join(self.home, ".config"))
        self.env.pop("SDL_VIDEODRIVER", None)
        self.env.update(env or {})
        self.size = size
        # xdotool turns its text into key symbols by the locale: in C or
        # POSIX it cannot type anything outside ASCII.
        self.xdotool_env = dict(self.env, LC_ALL="C.UTF-8")
        self.workdir = tempfile.mkdtemp(prefix="boxing-window-")
        self.exe_dir = os.path.dirname(os.path.abspath(executable))
        self.exe_dir_before = set(os.listdir(self.exe_dir))
        self.stdout = open(os.path.join(self.workdir, "stdout"), "wb")
        self.stderr = open(os.path.join(self.workdir, "stderr"), "wb")
        # Every session records itself, to be replayed once its test has
        # passed; a replay cannot record as well.
        self.recording = None if "--replay" in arguments else replay_checks.RecordedSession()
        if self.recording:
            arguments = [*arguments, *self.recording.arguments()]
        self.process = subprocess.Popen([*prefix, os.path.abspath(executable), *arguments],
                                        cwd=self.workdir, env=self.env, stdout=self.stdout,
                                        stderr=self.stderr)
        self.window = None
        self.last_shot = None
        if wait_for_window:
            self.find_window()

    # -- process

    def xdotool(self, *args):
        result = subprocess.run(["xdotool", *args], env=self.xdotool_env, capture_output=True,
                                text=True)
        return result.stdout

    def running(self):
        return self.process.poll() is None

    def find_window(self, timeout=15):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            check(self.running(), f"the program ended at start-up (exit {self.process.poll()})")
            found = self.xdotool("search", "--pid", str(self.process.pid)).split()
            for window in found:
                geometry = self.xdotool("getwindowgeometry", window)
                if f"{self.size[0]}x{self.size[1]}" in geometry:
                    self.window = int(window)
                    self.xdotool("windowfocus", window)
                    return
            time.sleep(0.05)
        raise TestFailure(f"no {self.size[0]}x{self.size[1]} window appeared")

    def wait_exit(self, timeout=10):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise TestFailure(f"the program did not end within {timeout} s") from None

    def expect_clean_exit(self, timeout=10):
        code = self.wait_exit(timeout)
        report = SANITIZER_REPORT.search(self.stderr_text())
        check(report is None, f"the sanitizer reported: {report and report.group(0)}")
        check(code == 0, f"exit code {code}, expected 0; stderr: {self.stderr_text()[-400:]}")
        added = set(os.listdir(self.exe_dir)) - self.exe_dir_before
        check(not added, f"files written beside the executable: {sorted(added)}")
        check(not os.listdir(self.workdir) or
              set(os.listdir(self.workdir)) == {"stdout", "stderr"},
              f"files written in the working folder: {os.listdir(self.workdir)}")

    def stderr_text(self):
        self.stderr.flush()
        with open(os.path.join(self.workdir, "stderr"), "rb") as f:
            return f.read().decode("utf-8", "replace")

    def finish(self):
        if self.running():
            self.process.kill()
            self.process.wait()
        self.stdout.close()
        self.stderr.close()
        shutil.rmtree(self.workdir, ignore_errors=True)
        shutil.rmtree(self.home, ignore_errors=True)
        if self.recording:
            self.recording.remove()

    def cpu_seconds(self):
        with open(f"/proc/{self.process.pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        ticks = int(fields[11]) + int(fields[12])  # utime + stime, all threads
        return ticks / os.sysconf("SC_CLK_TCK")

    def memory_kb(self, field):
        with open(f"/proc/{self.process.pid}/status") as f:
            for line in f:
                if line.startswith(field + ":"):
                    return int(line.split()[1])
        return 0

    def cpu_percent_over(self, seconds):
        start_cpu, start = self.cpu_seconds(), time.monotonic()
        time.sleep(seconds)
        check(self.running(), "the program ended while it was measured")
        return 100.0 * (self.cpu_seconds() - start_cpu) / (time.monotonic() - start)

    # -- input

    def keys(self, *names, delay_ms=12):
        check(self.running(), "the program ended before the keys were sent")
        self.xdotool("key", "--delay", str(delay_ms), *names)

    # xdotool waits delay_ms between keys, but sends them faster than that
    # (about 90 a second at 20 ms). The line input takes a key every 10 ms
    # and the ring holds 15, so short texts are safe; a long one goes in as
    # long_typed_name sends it.
    def type(self, text, delay_ms=20):
        check(self.running(), "the program ended before the text was typed")
        self.xdotool("type", "--delay", str(delay_ms), "--", text)

    def close_window(self):
        self.server.xlib.close_window(self.window)

    # -- the screen

    def shot(self):
        result = subprocess.run(["import", "-window", str(self.window), "-depth", "8", "rgb:-"],
                                env=self.env, capture_output=True)
        check(len(result.stdout) == WIDTH * HEIGHT * 3,
              f"no screenshot of the window ({result.stderr.decode(errors='replace')[:200]})")
        self.last_shot = Shot(result.stdout)
        if self.recording:
            self.recording.seen(self.last_shot)
        return self.last_shot

    def wait_until(self, condition, what, timeout=10, interval=0.1):
        deadline = time.monotonic() + timeout
        while True:
            check(self.running(), f"the program ended while waiting for {what} "
                  f"(exit {self.process.poll()})")
            shot = self.shot()
            result = condition(shot)
            if result:
                return shot
            if time.monotonic() > deadline:
                raise TestFailure(f"timed out after {timeout} s waiting for {what}; screen:\n"
                                  + shot.text())
            time.sleep(interval)

    def wait_row(self, row, text, timeout=10, column=None):
        def found(shot):
            line = shot.row_text(row)
            if column is None:
                return text in line
            return line[column - 1:column - 1 + len(text)] == text
        return self.wait_until(found, f"{text!r} on row {row}", timeout)

    def wait_text(self, text, timeout=10):
        return self.wait_until(lambda shot: text in shot.text(), repr(text), timeout)

    def save_failure(self):
        if self.last_shot is not None:
            self.last_shot.save(os.path.join(self.output_dir, self.name + ".png"))


# ---------------------------------------------------------------- paths


def reach_difficulty(game):
    return game.wait_row(6, DIFFICULTY_LINES[5], timeout=15)


def reach_menu(game, difficulty="1"):
    reach_difficulty(game)
    game.type(difficulty)
    game.keys("Return")
    return game.wait_until(lambda s: s.row_text(8).startswith("6)CREATE") and
                           s.row_text(1).startswith("CHOOSE A PLAYER-"), "the boxer menu")


def reach_creation(game, difficulty="1", name="ROCKY"):
    reach_menu(game, difficulty)
    game.keys("Up", "Return")
    game.wait_row(1, "NAME-? ", column=1)
    game.type(name)
    game.keys("Return")
    return game.wait_row(1, "POINTS LEFT- 200 ", column=1)


def reach_main_event(game, difficulty="1"):
    reach_menu(game, difficulty)
    game.keys("Return")
    return game.wait_row(1, "AND THE MAIN EVENT.....", column=1)


def reach_fight(game, difficulty="1"):
    reach_main_event(game, difficulty)
    return game.wait_until(lambda s: s.row_text(1)[35:41] == "HEALTH", "the fight screen",
                           timeout=8)


def reach_round_break(game, difficulty="0"):
    """Difficulty 0 (or any without a round clock) ends every round at once."""
    reach_main_event(game, difficulty)
    return game.wait_row(2, "PUNCHES-", timeout=8, column=1)


def pass_round_break(game):
    """Two key presses end the break; then 'ROUND n FIGHT!' stands 1.5 s."""
    game.keys("space")
    time.sleep(0.15)
    game.keys("space")


def play_round_breaks(game, on_break=None):
    """From the main event at a difficulty without a round clock (every
    round ends in its first pass) through the breaks to the points decision.
    Returns the number of breaks and how long each banner stood."""
    breaks = 0
    banner_seconds = []
    while True:
        shot = game.wait_until(
            lambda s: s.row_text(2).startswith("PUNCHES-") or
            s.row_text(1).startswith("CALCULATING SCORES"), "a round break or the decision",
            timeout=10)
        if shot.row_text(1).startswith("CALCULATING SCORES"):
            return breaks, banner_seconds
        breaks += 1
        if on_break is not None:
            on_break(breaks, shot)
        pass_round_break(game)
        banner = f"ROUND {breaks + 1}"
        game.wait_row(13, banner, timeout=5, column=37)
        shown = time.monotonic()
        game.wait_until(lambda s: banner not in s.row_text(13), "the banner to go", timeout=5,
                        interval=0.05)
        banner_seconds.append(time.monotonic() - shown)


def reach_winner(game):
    """From the decision to the winner screen. A higher score waits for a
    key; a tie goes straight on. Returns True or False for a player's win or
    loss on points, None for a tie."""
    shot = game.wait_until(lambda s: s.row_text(1).startswith("AND THE WINNER IS") or
                           "HIGHER SCORE" in s.row_text(2), "the decision", timeout=8)
    player_won = None
    if "HIGHER SCORE" in shot.row_text(2):
        player_won = "YOU WIN!" in shot.row_text(2)
        game.keys("space")
    game.wait_row(1, "AND THE WINNER IS........", timeout=5, column=1)
    return player_won


def opponent_on_main_event(shot):
    name = shot.row_text(4).rstrip()
    check(name in ROSTER, f"row 4 of the main event should name a roster boxer, not {name!r}")
    return name


def compare_with_reference(shot, name, report, blank_rows=()):
    """Pixel comparison with a reference image of the script tests, leaving
    out the text rows in blank_rows (1-based). A missing image fails."""
    path = os.path.join(REFERENCE_DIR, name + ".png")
    check(os.path.exists(path), f"no reference image {name}.png in {REFERENCE_DIR}")
    reference, mine = read_png_rgb(path), shot.rgb
    for row in blank_rows:
        start, end = (row - 1) * 16 * WIDTH * 3, row * 16 * WIDTH * 3
        reference = reference[:start] + bytes(end - start) + reference[end:]
        mine = mine[:start] + bytes(end - start) + mine[end:]
    differing = Shot(mine).differing_pixels(reference)
    check(differing == 0, f"{differing} pixels differ from {name}.png")
    report.note(f"matches {name}.png" + (f" outside rows {list(blank_rows)}" if blank_rows else ""))


# ---------------------------------------------------------------- checks


def clock_text(shot):
    """The round clock as seconds, or None: ' m : t  u ' in columns 35-44."""
    match = re.fullmatch(r" (\d) : (\d)  (\d) ", shot.row_text(3)[34:44])
    if not match:
        return None
    minutes, tens, units = (int(g) for g in match.groups())
    return minutes * 60 + tens * 10 + units


def check_fight_screen(shot, player, opponent, player_health, opponent_health):
    check(shot.row_text(1)[35:41] == "HEALTH", "no HEALTH label")
    check(shot.row_text(2)[35:42] == "STANIMA", "no STANIMA label")
    row4 = shot.row_text(4)
    check(row4[4:4 + len(player)] == player, f"row 4 should name {player!r}: {row4!r}")
    check(row4[36:39] == "VS.", f"no VS. on row 4: {row4!r}")
    check(row4[54:54 + len(opponent)] == opponent, f"row 4 should name {opponent!r}: {row4!r}")
    check(shot.row_text(5)[35:43] == "ROUND- 1", "no ROUND- 1 on row 5")
    # The health frames' top edges: one pixel per point plus the frame.
    for x0, width, colour in ((10, player_health + 2, GREEN), (410, opponent_health + 2, CYAN)):
        edge = [shot.colour(x, 10) for x in range(x0, x0 + width + 1)]
        check(all(c == colour for c in edge),
              f"health frame at x {x0} should be {width + 1} pixels of colour {colour}")
        check(shot.colour(x0 + width + 1, 10) != colour, f"health frame at x {x0} too long")


def check_table(shot, player, opponent):
    row1 = shot.row_text(1)
    check(row1[19:19 + len(player)] == player, f"table row 1 should name {player!r}: {row1!r}")
    check(row1[49:49 + len(opponent)] == opponent, f"table row 1 should name {opponent!r}")
    for row, label in enumerate(["PUNCHES-", "BLOCKS -", "HITS   -", "ATT %  -", "TOT SCR-"], 2):
        check(shot.row_text(row).startswith(label), f"table row {row} should start {label!r}")


# ---------------------------------------------------------------- the tests

TESTS = []


def window_test(function):
    TESTS.append(function)
    return function


@window_test
def opening_screens(t):
    """Difficulty screen, menu, creation and main event, against the references."""
    game = t.start()
    shot = reach_difficulty(game)
    for row, line in enumerate(DIFFICULTY_LINES, 1):
        check(shot.row_text(row).rstrip() == line, f"difficulty row {row}: {shot.row_text(row)!r}")
    game.type("5")
    shot = game.wait_row(7, "5", column=1)
    compare_with_reference(shot, "difficulty_screen", t)
    game.keys("BackSpace")
    game.type("1")
    game.keys("Return")
    shot = game.wait_until(lambda s: s.row_text(1).startswith("CHOOSE A PLAYER-") and
                           s.row_colour(1, 1, 16) == RED, "the menu's second pass")
    for row, line in enumerate(MENU_LINES, 3):
        check(shot.row_text(row).rstrip() == line, f"menu row {row}: {shot.row_text(row)!r}")
        expected = RED if row == 3 else WHITE
        check(shot.row_colour(row, 1, len(line)) == expected, f"menu row {row} colour")
    # The highlight wraps both ways.
    game.keys("Up")
    shot = game.wait_until(lambda s: s.row_colour(8, 1, 8) == RED, "6)CREATE highlighted")
    check(shot.row_colour(3, 1, 12) == WHITE, "entry 1 still red after Up")
    compare_with_reference(shot, "boxer_menu_create_highlighted", t)
    game.keys("Down")
    game.wait_until(lambda s: s.row_colour(3, 1, 12) == RED, "entry 1 highlighted after Down")
    game.keys("Up")
    game.wait_until(lambda s: s.row_colour(8, 1, 8) == RED, "6)CREATE highlighted again")
    game.keys("Return")
    game.wait_row(1, "NAME-? ", column=1)
    game.type("BOB")
    shot = game.wait_row(1, "NAME-? BOB", column=1)
    check(shot.row_colour(1, 1, 10) == RED, "the name prompt should be red")
    compare_with_reference(shot, "creation_name_prompt", t)
    game.keys("Return")
    game.wait_row(1, "POINTS LEFT- 200 ", column=1)
    game.keys(*"11122333")
    shot = game.wait_row(5, "SUPER  - 15 ", column=1)
    for row, text in ((1, "POINTS LEFT- 192 "), (3, "HEALTH - 3 "), (4, "ATT POW- 2 ")):
        check(shot.row_text(row).startswith(text), f"creation row {row}: {shot.row_text(row)!r}")
    compare_with_reference(shot, "creation_points", t)
    # Taking a point back, and "4" with health above 0 only.
    game.keys("4", "4", "4", "4")
    shot = game.wait_row(3, "HEALTH - 0 ", column=1)
    check(shot.row_text(1).startswith("POINTS LEFT- 195 "), "points after taking health back")
    game.keys("0")
    shot = game.wait_row(1, "AND THE MAIN EVENT.....", column=1)
    check(shot.row_text(2).rstrip() == "BOB", "the created boxer's name on row 2")
    check(shot.row_text(3).rstrip() == "VS.", "VS. on row 3")
    opponent_on_main_event(shot)
    check(shot.row_text(5).rstrip() == "ROUND 1.......FIGHT!", "round line")
    game.close_window()
    game.expect_clean_exit()


@window_test
def main_event_against_reference(t):
    """Tolmire Brackweld's main event, compared with the reference when the
    draw gives the same opponent, else outside the opponent's row."""
    game = t.start()
    reach_menu(game, "1")
    game.keys("Down", "Return")
    shot = game.wait_row(1, "AND THE MAIN EVENT.....", column=1)
    check(shot.row_text(2).rstrip() == "TOLMIRE BRACKWELD", "player's name")
    opponent = opponent_on_main_event(shot)
    check(opponent != "TOLMIRE BRACKWELD", "the opponent is never the player's boxer")
    # The reference has Jorn Vaske on row 4; another opponent leaves it out.
    compare_with_reference(shot, "main_event", t, () if opponent == "JORN VASKE" else (4,))
    # The three-second wait ends on its own and the fight begins.
    shot = game.wait_until(lambda s: s.row_text(1)[35:41] == "HEALTH", "the fight", timeout=6)
    health = {"JORN VASKE": 180, "TOLMIRE BRACKWELD": 185, "SALVONTE VOK": 190,
              "TORVECK KRUX": 180, "ZEMAR QUINTERRA": 140}
    check_fight_screen(shot, "TOLMIRE BRACKWELD", opponent, 185, health[opponent])
    check(clock_text(shot) in (180, 179), f"clock at the start: {shot.row_text(3)[34:44]!r}")
    game.close_window()
    game.expect_clean_exit()


@window_test
def fight_at_difficulty_0(t):
    """Every round ends at once: eight breaks, the decision, the winner, the
    table, "Press any key to continue", exit 0. Processor and memory are
    measured on the way."""
    game = t.start()
    reach_difficulty(game)
    t.cost_figure("cpu % difficulty prompt", lambda: game.cpu_percent_over(10), goal=2, limit=5)
    game.type("0")
    game.keys("Return")
    game.wait_row(8, "6)CREATE", column=1)
    t.cost_figure("cpu % boxer menu", lambda: game.cpu_percent_over(10), goal=2, limit=5)
    game.keys("Return")
    shot = game.wait_row(1, "AND THE MAIN EVENT.....", column=1)
    opponent = opponent_on_main_event(shot)
    game.keys("space")  # ends the three-second wait
    measured = {}

    def on_break(number, shot):
        row1 = shot.row_text(1)
        check(row1[9:19] == "JORN VASKE", f"break {number}: player's name {row1!r}")
        check(row1[49:49 + len(opponent)] == opponent, f"break {number}: opponent's name")
        labels = ["PUNCHES-", "BLOCKS -", "HITS   -", "ATT %  -", "TOTAL  -"]
        for row, label in enumerate(labels, 2):
            check(shot.row_text(row).startswith(label), f"break {number}: row {row} label")
        if number == 1:
            measured["rss"] = game.memory_kb("VmRSS")
            t.cost_figure("cpu % round-break key wait", lambda: game.cpu_percent_over(10),
                          goal=2, limit=5)

    breaks, banner_seconds = play_round_breaks(game, on_break)
    check(breaks == 8, f"{breaks} round breaks, expected 8")
    t.cost_figure("rss growth over the fight kB",
                  lambda: game.memory_kb("VmRSS") - measured["rss"], goal=1024, limit=1024)
    # About 1.5 s.
    t.figure("'ROUND n FIGHT!' shown, s", sum(banner_seconds) / len(banner_seconds), floor=1.1,
             limit=2.0)
    player_won = reach_winner(game)
    winner_shown = time.monotonic()
    shot = game.wait_until(lambda s: s.row_text(2).strip() != "", "the winner's name", timeout=8)
    # About 3 s.
    t.figure("winner's name after, s", time.monotonic() - winner_shown, floor=2.3, limit=4.0)
    winner = shot.row_text(2).rstrip()
    if player_won is None:
        check(winner == "JORN VASKE" and shot.row_text(3).strip() == "",
              "a tie names the player with no method line")
    else:
        check(winner == ("JORN VASKE" if player_won else opponent), f"winner {winner!r}")
        check(shot.row_text(3).startswith("BY HIGHEST SCORE!"), "method line")
    game.keys("space")
    shot = game.wait_row(2, "PUNCHES-", timeout=5, column=1)
    check_table(shot, "JORN VASKE", opponent)
    shot = game.wait_row(30, PRESS_ANY_KEY, timeout=5, column=1)
    t.cost_figure("cpu % press any key", lambda: game.cpu_percent_over(10), goal=2, limit=8)
    t.cost_figure("peak rss kB (difficulty 0 session)", lambda: game.memory_kb("VmHWM"),
                  goal=64 * 1024, limit=64 * 1024)
    game.keys("space")
    game.expect_clean_exit()


@window_test
def fight_at_difficulty_6_without_keys(t):
    """The opponent's first landed punch knocks the player down; the count
    runs about a number a second; the opponent wins by KO or TKO."""
    game = t.start()
    shot = reach_fight(game, "6")
    opponent = shot.row_text(4)[54:].rstrip()
    rss_start = game.memory_kb("VmRSS")
    # The round clock: one displayed second per real second, judged over
    # 4 s unless a knockdown (which stops the clock) comes first.
    def down(s):
        return s.row_text(7)[27:37] == "GOES DOWN!"

    first = clock_text(game.shot())
    started = time.monotonic()
    shot = game.shot()
    while not down(shot) and time.monotonic() - started < 4:
        time.sleep(0.2)
        shot = game.shot()
    if not down(shot) and first is not None and clock_text(shot) is not None:
        shown = first - clock_text(shot)
        elapsed = time.monotonic() - started
        t.note(f"the round clock moved {shown} s in {elapsed:.1f} s")
        t.figure("round clock off over 4 s, s", abs(shown - elapsed), limit=1.2)
    if not down(shot):
        shot = game.wait_until(down, "a knockdown", timeout=60)
    check(shot.row_text(6)[27:37] == "JORN VASKE", "the player is the one down")
    counts = []
    while True:
        shot = game.shot()
        if shot.row_text(1).startswith("AND THE WINNER IS"):
            break
        number = shot.row_text(13)[39:42].strip()
        if number.isdigit() and (not counts or counts[-1][0] != int(number)):
            counts.append((int(number), time.monotonic()))
        check(game.running(), "the program ended during the fight")
        check(time.monotonic() - started < 240, "no winner within four minutes")
        time.sleep(0.1)
    # Each sighting is late by up to one screenshot, so the pace is judged
    # over the whole count, and only over three steps or more.
    # Each knockdown counts afresh from 0: its own run of numbers. A gap of
    # two seconds between numbers means a screenshot missed the start of the
    # next count, which then begins a run of its own.
    runs, steps, seconds = [], 0, 0.0
    for number, seen in counts:
        if runs and number == runs[-1][-1][0] + 1 and seen - runs[-1][-1][1] < 2.0:
            runs[-1].append((number, seen))
        else:
            runs.append([(number, seen)])
    for run in runs:
        steps += run[-1][0] - run[0][0]
        seconds += run[-1][1] - run[0][1]
    if steps >= 3:
        t.figure("count step, s", seconds / steps, floor=0.75, limit=1.3)
    else:
        t.note(f"the count seen over {steps} steps only: its pace not judged")
    shot = game.wait_until(lambda s: s.row_text(2).strip() != "", "the winner's name", timeout=8)
    check(shot.row_text(2).rstrip() == opponent, f"the opponent should win: {shot.row_text(2)!r}")
    method = shot.row_text(3).rstrip()
    check(method in ("BY A KNOCKOUT! (KO)", "BY A TECHNICAL KNOCKOUT (TKO)"), f"method {method!r}")
    t.note(f"opponent won {method}")
    t.cost_figure("rss growth over the fight kB (difficulty 6)",
                  lambda: game.memory_kb("VmRSS") - rss_start, goal=1024, limit=1024)
    game.keys("space")
    shot = game.wait_row(2, "PUNCHES-", timeout=5, column=1)
    check_table(shot, "JORN VASKE", opponent)
    game.wait_row(30, PRESS_ANY_KEY, timeout=5, column=1)
    game.keys("space")
    game.expect_clean_exit()


@window_test
def round_processor_use(t):
    """Processor use during a round and while paused."""
    game = t.start()
    reach_fight(game, "1")
    t.cost_figure("cpu % during a round", lambda: game.cpu_percent_over(10), goal=10, limit=10)
    game.keys("Pause")
    time.sleep(0.3)
    before = clock_text(game.shot())
    t.cost_figure("cpu % paused", lambda: game.cpu_percent_over(3), goal=2, limit=5)
    check(clock_text(game.shot()) == before, "the clock moved while paused")
    game.keys("space")
    game.wait_until(lambda s: clock_text(s) != before, "the clock after the pause", timeout=4)
    game.close_window()
    game.expect_clean_exit()


@window_test
def creation_processor_use(t):
    game = t.start()
    reach_creation(game)
    t.cost_figure("cpu % creation screen", lambda: game.cpu_percent_over(10), goal=2, limit=5)
    game.close_window()
    game.expect_clean_exit()


# -- closing the window and Ctrl+Break at many moments


def moment_difficulty_prompt(game):
    reach_difficulty(game)


def moment_typing_difficulty(game):
    reach_difficulty(game)
    game.type("3.2")
    game.wait_row(7, "3.2", column=1)


def moment_menu(game):
    reach_menu(game)


def moment_name_prompt(game):
    reach_menu(game)
    game.keys("Up", "Return")
    game.wait_row(1, "NAME-? ", column=1)
    game.type("HALF A NA")
    game.wait_row(1, "HALF A NA")


def moment_creation(game):
    reach_creation(game)
    game.keys("1", "2", "3")
    game.wait_row(5, "SUPER  - 5 ", column=1)


def moment_main_event(game):
    reach_main_event(game)


def moment_round(game):
    reach_fight(game, "1")
    game.keys("Right")
    time.sleep(0.5)


def moment_round_break(game):
    reach_round_break(game)


def moment_between_break_keys(game):
    reach_round_break(game)
    game.keys("space")
    time.sleep(0.2)


def moment_round_banner(game):
    reach_round_break(game)
    pass_round_break(game)
    game.wait_row(13, "ROUND 2", timeout=3, column=37)


def moment_count(game):
    reach_fight(game, "6")
    game.wait_until(lambda s: s.row_text(7)[27:37] == "GOES DOWN!", "a knockdown", timeout=60)
    time.sleep(0.5)


def moment_winner_busy_wait(game):
    reach_main_event(game, "0")
    play_round_breaks(game)
    reach_winner(game)
    time.sleep(0.5)


def moment_press_any_key(game):
    moment_winner_busy_wait(game)
    game.wait_until(lambda s: s.row_text(2).strip() != "", "the winner's name", timeout=6)
    game.keys("space")
    game.wait_row(30, PRESS_ANY_KEY, timeout=5, column=1)


def moment_paused(game):
    reach_fight(game, "1")
    game.keys("Pause")
    time.sleep(0.3)


def moment_window_appeared(game):
    pass


MOMENTS = [
    ("start", moment_window_appeared),
    ("difficulty_prompt", moment_difficulty_prompt),
    ("typing_difficulty", moment_typing_difficulty),
    ("menu", moment_menu),
    ("name_prompt", moment_name_prompt),
    ("creation", moment_creation),
    ("main_event", moment_main_event),
    ("round", moment_round),
    ("paused", moment_paused),
    ("round_break", moment_round_break),
    ("between_break_keys", moment_between_break_keys),
    ("round_banner_busy_wait", moment_round_banner),
    ("count", moment_count),
    ("winner_busy_wait", moment_winner_busy_wait),
    ("press_any_key", moment_press_any_key),
]

ENDINGS = [
    ("close", lambda game: game.close_window()),
    ("ctrl_break", lambda game: game.keys(CTRL_BREAK)),
]


def make_moment_test(moment_name, reach, ending_name, end):
    def moment_test(t):
        game = t.start()
        reach(game)
        end(game)
        game.expect_clean_exit(timeout=5)
    moment_test.__name__ = f"{ending_name}_at_{moment_name}"
    moment_test.__doc__ = f"{ending_name} at {moment_name}: exit 0 within 5 s"
    return moment_test


for _moment_name, _reach in MOMENTS:
    for _ending_name, _end in ENDINGS:
        window_test(make_moment_test(_moment_name, _reach, _ending_name, _end))


@window_test
def ctrl_scroll_lock_ends_the_program(t):
    game = t.start()
    reach_menu(game)
    game.keys(CTRL_SCROLL_LOCK)
    game.expect_clean_exit(timeout=5)


# -- floods and bad input

FLOOD_KEYS = ["Up", "Down", "Left", "Right", "a", "q", "z", "x", "m", "p"]


def flood(game, seconds=10, per_second=1000):
    """Keys at per_second for seconds, arrows and letters mixed, sent in
    batches as they fall due; returns how many were sent and over how long."""
    sent = 0
    started = time.monotonic()
    while True:
        elapsed = time.monotonic() - started
        if elapsed >= seconds:
            break
        due = min(int(elapsed * per_second) + per_second // 20 - sent, 500)
        if due > 0:
            batch = [FLOOD_KEYS[(sent + i) % len(FLOOD_KEYS)] for i in range(due)]
            game.keys(*batch, delay_ms=0)
            sent += due
        else:
            time.sleep(0.01)
    return sent, time.monotonic() - started


@window_test
def key_flood_on_the_menu(t):
    game = t.start()
    reach_menu(game)
    sent, seconds = flood(game)
    # xdotool itself slows down on a loaded machine; the flood still counts
    # while it is several times what the key ring can take.
    t.figure("flood rate on the menu, keys/s", sent / seconds, floor=400)
    # Still the menu, still answering: a highlight moves and Enter takes it.
    shot = game.wait_row(8, "6)CREATE", column=1)
    check(shot.row_text(1).startswith("CHOOSE A PLAYER-"), "the menu is gone after the flood")
    time.sleep(0.5)  # let the buffered keys drain
    game.keys("Up", "Return")
    game.wait_until(lambda s: s.row_text(1).startswith("NAME-?") or
                    s.row_text(1).startswith("AND THE MAIN EVENT"), "the menu to take Enter")
    game.close_window()
    game.expect_clean_exit()


@window_test
def key_flood_during_a_round(t):
    game = t.start()
    reach_fight(game, "1")
    rss_before = game.memory_kb("VmRSS")
    cpu_before, started = game.cpu_seconds(), time.monotonic()
    sent, seconds = flood(game)
    t.figure("flood rate in a round, keys/s", sent / seconds, floor=400)
    t.cost_figure("cpu % during a flooded round",
                  lambda: 100 * (game.cpu_seconds() - cpu_before) / (time.monotonic() - started),
                  goal=10, limit=25)
    # A punch's start or end clears the page for a moment: wait for a frame
    # with the fight on it.
    game.wait_until(lambda s: s.row_text(1)[35:41] == "HEALTH" or "GOES DOWN!" in s.row_text(7)
                    or s.row_text(2).startswith("PUNCHES-"), "the fight after the flood",
                    timeout=5)
    t.cost_figure("rss growth during the flood kB",
                  lambda: game.memory_kb("VmRSS") - rss_before, goal=1024, limit=1024)
    game.close_window()
    game.expect_clean_exit()


def name_on_prompt(shot):
    """The name typed so far at "NAME-? ", over the rows it wraps to."""
    return shot.text(1, 5).replace("\n", "")[len("NAME-? "):].rstrip("\u2588 ")


@window_test
def long_typed_name(t):
    """300 characters at the name prompt: the first 255 are kept.

    The keys go in ten at a time, each ten once the screen shows the ones
    before, and the test checks the kept name against what was sent. The
    ring holds 15 keys and takes the events of a whole host pass at once: on
    a loaded machine the X server can hand over a burst of more than that,
    which the ring drops as it is meant to. This test is about the name's
    length, not about that."""
    game = t.start()
    reach_menu(game)
    game.keys("Up", "Return")
    game.wait_row(1, "NAME-? ", column=1)
    name = "ABCDEFGHIJ" * 30
    typing_seconds = 0.0
    for end in range(10, len(name) + 1, 10):
        started = time.monotonic()
        game.type(name[end - 10:end])
        typing_seconds += time.monotonic() - started
        if end <= 255:
            try:
                game.wait_until(lambda s: name_on_prompt(s) == name[:end], f"{end} characters",
                                timeout=5)
            except TestFailure:
                kept = name_on_prompt(game.last_shot)
                raise TestFailure(f"sent {end} characters, the prompt shows {len(kept)}: "
                                  f"{kept!r}") from None
        else:
            time.sleep(0.2)
    # xdotool's pace within each ten, against the line input's own: a key
    # every 10 ms.
    t.figure("name typed within each ten, keys/s", len(name) / typing_seconds, limit=100)
    time.sleep(0.5)
    kept = name_on_prompt(game.shot())
    check(kept == name[:255], f"kept {len(kept)} characters of 300, expected the first 255: "
          f"{kept!r}")
    game.keys("Return")
    game.wait_row(1, "POINTS LEFT- 200 ", column=1)
    game.keys("0")
    shot = game.wait_row(1, "AND THE MAIN EVENT.....", column=1)
    shown = shot.text(2, 5).replace("\n", "")
    check(shown.startswith(name[:255]), "the long name on the main event")
    check(shot.row_text(6).rstrip() == "VS.", "VS. below the wrapped name")
    shot = game.wait_until(lambda s: s.row_text(1)[35:41] == "HEALTH", "the fight", timeout=6)
    game.close_window()
    game.expect_clean_exit()


@window_test
def typed_control_characters_and_escape(t):
    game = t.start()
    reach_difficulty(game)
    # Letters, controls and Escape are refused by the number check.
    game.keys("ctrl+a", "Escape", "Tab", "ctrl+g", "x", "ctrl+j", "minus")
    game.type("3")
    shot = game.wait_row(7, "-3", column=1)
    check(shot.row_text(7).rstrip("\u2588 ") == "-3", f"difficulty row: {shot.row_text(7)!r}")
    game.keys("BackSpace", "BackSpace", "BackSpace", "BackSpace")
    game.type("2")
    game.keys("Return")
    game.wait_row(8, "6)CREATE", column=1)
    game.keys("Up", "Return")
    game.wait_row(1, "NAME-? ", column=1)
    # In a name Escape and Ctrl+letters are glyphs; Tab gives blanks; Ctrl+J
    # is ignored; Backspace takes one back.
    game.keys("A", "Escape", "ctrl+b", "Tab", "ctrl+j", "B", "ctrl+h", "C", "Left", "F5")
    time.sleep(0.5)
    game.keys("Return")
    game.wait_row(1, "POINTS LEFT- 200 ", column=1)
    game.keys("0")
    shot = game.wait_row(1, "AND THE MAIN EVENT.....", column=1)
    expected = "A\u2190\u263b" + " " * 5 + "C"
    check(shot.row_text(2).rstrip() == expected,
          f"name {shot.row_text(2).rstrip()!r}, expected {expected!r}")
    game.close_window()
    game.expect_clean_exit()


@window_test
def typed_text_outside_ascii(t):
    """é is in code page 437 and is kept; € and я are not and give nothing."""
    game = t.start()
    reach_menu(game)
    game.keys("Up", "Return")
    game.wait_row(1, "NAME-? ", column=1)
    game.type("Ré€яñ")
    time.sleep(0.5)
    game.keys("Return")
    game.wait_row(1, "POINTS LEFT- 200 ", column=1)
    game.keys("0")
    shot = game.wait_row(1, "AND THE MAIN EVENT.....", column=1)
    check(shot.row_text(2).rstrip() == "Réñ", f"name {shot.row_text(2).rstrip()!r}")
    game.close_window()
    game.expect_clean_exit()


DIFFICULTIES = [
    # typed, what the difficulty row shows, round clock in seconds (None: no clock)
    ("1E38", "1E38", 60),
    ("-0", "-0", None),
    ("&HFFFF", "&HFFFF", 60),
    ("2.5", "2.5", None),
    ("7", "7", 60),
    ("1E39", "1E3", 60),  # the 9 is refused: 1E3 is 1000
]


def make_difficulty_test(typed, shown, clock):
    def difficulty_test(t):
        game = t.start()
        reach_difficulty(game)
        game.type(typed)
        time.sleep(0.3)
        shot = game.shot()
        check(shot.row_text(7).rstrip("\u2588 ") == shown, f"typed {shot.row_text(7)!r}")
        game.keys("Return")
        game.wait_row(8, "6)CREATE", column=1)
        game.keys("Return")
        game.wait_row(1, "AND THE MAIN EVENT.....", column=1)
        if clock is None:
            game.wait_row(2, "PUNCHES-", timeout=8, column=1)
            pass_round_break(game)
            game.wait_row(13, "ROUND 2", timeout=3, column=37)
        else:
            shot = game.wait_until(lambda s: s.row_text(1)[35:41] == "HEALTH", "the fight",
                                   timeout=6)
            check(clock_text(shot) in (clock, clock - 1), f"clock {shot.row_text(3)[34:44]!r}")
            time.sleep(8)
            check(game.running(), "the program ended during the round")
        game.close_window()
        game.expect_clean_exit()
    difficulty_test.__name__ = "difficulty_" + re.sub(r"\W", "_", typed)
    return difficulty_test


for _typed, _shown, _clock in DIFFICULTIES:
    window_test(make_difficulty_test(_typed, _shown, _clock))


@window_test
def created_boxer_all_super(t):
    """200 points in super, 0 health and 0 attack: down at the first landed
    punch, up again with 0 health; the opponent wins."""
    game = t.start()
    reach_creation(game, difficulty="6", name="SUPERONLY")
    game.keys(*(["3"] * 200), delay_ms=15)
    shot = game.wait_row(1, "POINTS LEFT- 0 ", timeout=10, column=1)
    check(shot.row_text(5).startswith("SUPER  - 1000 "), f"super {shot.row_text(5)!r}")
    game.keys("3")  # no points left: nothing
    time.sleep(0.3)
    check(game.shot().row_text(5).startswith("SUPER  - 1000 "), "super grew without points")
    game.keys("0")
    game.wait_row(1, "AND THE MAIN EVENT.....", column=1)
    shot = game.wait_until(lambda s: s.row_text(1)[35:41] == "HEALTH", "the fight", timeout=6)
    # 0 health: a bar one pixel wide at x 11; stamina frame degenerate at x 10.
    check(shot.colour(11, 15) == BLUE and shot.colour(12, 15) != BLUE, "0-health bar")
    shot = game.wait_until(lambda s: s.row_text(7)[27:37] == "GOES DOWN!", "a knockdown",
                           timeout=60)
    check(shot.row_text(6)[27:36] == "SUPERONLY", "the created boxer is down")
    shot = game.wait_row(1, "AND THE WINNER IS", timeout=180, column=1)
    shot = game.wait_until(lambda s: s.row_text(2).strip() != "", "the winner's name", timeout=8)
    check(shot.row_text(2).rstrip() in ROSTER, "the opponent wins")
    game.keys("space")
    game.wait_row(30, PRESS_ANY_KEY, timeout=5, column=1)
    game.keys("space")
    game.expect_clean_exit()


# ---------------------------------------------------------------- running


class TestRun:
    def __init__(self, function, executable, server, output_dir):
        self.function = function
        self.name = function.__name__
        self.executable = executable
        self.server = server
        self.output_dir = output_dir
        self.games = []
        self.notes = []
        self.figures = []
        # A sanitizer build: its processor and memory figures are not judged.
        self.sanitized = False

    def start(self, arguments=(), **options):
        """A new run of the game; arguments and options as Game takes them."""
        game = Game(self.executable, self.server, self.output_dir,
                    f"{self.name}-{len(self.games)}", arguments, **options)
        self.games.append(game)
        return game

    def note(self, text):
        self.notes.append(text)

    def figure(self, name, value, goal=None, limit=None, floor=None):
        """A measured figure, judged: it must stay under `limit` and above
        `floor`, and a figure needs at least one of them. `goal` is what it
        should be under; it is reported, not judged."""
        check(limit is not None or floor is not None, f"the figure {name!r} has no limit")
        self.figures.append((name, value, goal, floor, limit))
        if limit is not None:
            check(value < limit, f"{name}: {value:.2f}, not under the limit {limit}")
        if floor is not None:
            check(value > floor, f"{name}: {value:.2f}, not above the floor {floor}")

    def cost_figure(self, name, measure, goal=None, limit=None):
        """A processor or memory figure, measured by measure(). A sanitizer
        build's costs are the sanitizer's, so there it is neither measured
        nor judged."""
        if self.sanitized:
            return None
        value = measure()
        self.figure(name, value, goal=goal, limit=limit)
        return value

    def run(self):
        started = time.monotonic()
        error = None
        try:
            self.function(self)
        except TestFailure as failure:
            error = str(failure)
        except Exception:  # a fault of the harness itself
            error = traceback.format_exc()
        finally:
            for game in self.games:
                if error is None and game.recording and game.process.poll() == 0:
                    error = replay_checks.check_session(os.path.abspath(self.executable),
                                                        game.recording, self.note)
                if error is not None:
                    game.save_failure()
                game.finish()
        return error, time.monotonic() - started


def load_case_files(paths):
    """Imports further case files. Each imports this module as window_tests
    for its helpers and registers its cases with @window_test."""
    sys.modules.setdefault("window_tests", sys.modules[__name__])
    for path in paths:
        name = os.path.splitext(os.path.basename(path))[0]
        spec = importlib.util.spec_from_file_location(name, path)
        module = importlib.util.module_from_spec(spec)
        sys.modules[name] = module
        spec.loader.exec_module(module)


def main(all_tests=TESTS):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("executable")
    parser.add_argument("case_files", nargs="*",
                        help="further files of cases, registered with @window_test")
    parser.add_argument("--sanitized", action="store_true",
                        help="a sanitizer build: its processor and memory figures are not judged")
    parser.add_argument("--jobs", type=int, default=4, help="tests run side by side")
    parser.add_argument("--only", action="append", default=[], help="run tests matching this")
    parser.add_argument("--list", action="store_true")
    parser.add_argument("--output", default=None, help="where screenshots of failures go")
    args = parser.parse_args()
    load_case_files(args.case_files)

    tests = [f for f in all_tests if not args.only or any(p in f.__name__ for p in args.only)]
    if args.list:
        for f in tests:
            print(f.__name__)
        return 0
    if not os.access(args.executable, os.X_OK):
        print(f"not an executable: {args.executable}", file=sys.stderr)
        return 2
    output_dir = args.output or os.path.join(os.path.dirname(os.path.abspath(args.executable)),
                                             "window-test-output")
    os.makedirs(output_dir, exist_ok=True)

    queue = list(tests)
    results = {}
    lock = threading.Lock()

    def worker():
        server = XServer()
        try:
            while True:
                with lock:
                    if not queue:
                        return
                    function = queue.pop(0)
                run = TestRun(function, args.executable, server, output_dir)
                run.sanitized = args.sanitized
                error, seconds = run.run()
                with lock:
                    results[function.__name__] = (error, seconds, run)
                    status = "ok  " if error is None else "FAIL"
                    print(f"{status} {function.__name__} ({seconds:.1f} s)", flush=True)
                    for note in run.notes:
                        print(f"     {note}", flush=True)
                    if error is not None:
                        print("     " + error.replace("\n", "\n     "), flush=True)
        finally:
            server.stop()

    started = time.monotonic()
    threads = [threading.Thread(target=worker) for _ in range(max(1, min(args.jobs, len(tests))))]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()

    figures = [(figure, test) for test, (_, _, run) in results.items() for figure in run.figures]
    if figures:
        print("\nfigures:")
        for (name, value, goal, floor, limit), test in sorted(figures):
            shown = f"{value:.2f}" if isinstance(value, float) else str(value)
            bounds = " ".join(([f"> {floor}"] if floor is not None else []) +
                              ([f"< {limit}"] if limit is not None else []))
            against = f"limit {bounds}"
            if goal is not None:
                against += f", goal < {goal}" + ("" if value < goal else " OVER GOAL")
            print(f"  {name:45s} {shown:>10s}  {against:32s} ({test})")
    failed = [name for name, (error, _, _) in results.items() if error is not None]
    print(f"\n{len(results) - len(failed)} of {len(results)} window tests passed "
          f"in {time.monotonic() - started:.0f} s")
    if failed:
        print("failed: " + ", ".join(failed))
        print(f"screenshots of the failures are in {output_dir}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
