"""The player's files under what a careless or a hostile player does: the
settings edited while the game runs and saved by two games, --record given
a recording meant for --replay or a file that is no file, a named pipe where
a recording or the settings' temporary file belongs, a replay read from a
pipe or a terminal that stalls while a stop signal comes or the display
goes away, and a storm of stop signals. Every wait ends within 2 s."""

import os
import pty
import shutil
import signal
import stat
import threading
import time

import windowlib as wl
from windowlib import check

suite = wl.Suite()

NINE_ROUNDS = os.path.join(wl.REPO, "tests", "data", "nine_rounds.rec")
# However a wait ends, it ends within this (the program looks at its stop
# every 50 ms while it waits for a file).
STOP_WITHIN = 2.0


def settings_path(home):
    return os.path.join(home, ".config", "boxing", "boxing.conf")


def read(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


def ends_within(t, game, what, seconds=STOP_WITHIN):
    """The exit code of a program that must end within seconds from now."""
    begun = time.monotonic()
    deadline = begun + seconds
    while game.running() and time.monotonic() < deadline:
        time.sleep(0.01)
    check(not game.running(), f"{what}: still running {seconds} s later")
    t.figure(f"{what}: ended after, s", time.monotonic() - begun, limit=seconds)
    return game.process.wait()


def stderr_lines(game):
    return game.stderr_text().strip().splitlines()


def full_screen_then_close(game):
    game.keys("alt+Return")
    time.sleep(0.5)
    game.close_window()


# ---------------------------------------------------------------- settings


@suite.case
def settings_edited_during_play_stay(t):
    """Two lines the player adds to boxing.conf while the game runs are
    still there after the game saves its full screen."""
    game = t.start()
    wl.reach_difficulty(game)
    path = settings_path(game.home)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "a", encoding="utf-8") as f:
        f.write("# added while the game ran\nvolume = 11\n")
    full_screen_then_close(game)
    game.expect_clean_exit()
    saved = read(path).splitlines()
    check("fullscreen = true" in saved, f"the full screen was not saved: {saved}")
    check("# added while the game ran" in saved and "volume = 11" in saved,
          f"the player's lines were lost: {saved}")


@suite.case
def two_games_keep_each_others_settings(t):
    """Game A goes full screen and closes; game B, started before A closed,
    is resized and closes later: the file keeps A's full screen and B's
    factor."""
    a = t.start()
    # B has read the settings once its window is there.
    b = t.start(env={"HOME": a.home, "XDG_CONFIG_HOME": os.path.join(a.home, ".config")})
    a.xdotool("windowfocus", str(a.window))
    full_screen_then_close(a)
    a.expect_clean_exit()
    b.xdotool("windowsize", str(b.window), "700", "500")
    time.sleep(0.5)
    b.close_window()
    b.expect_clean_exit()
    saved = read(settings_path(a.home)).splitlines()
    check("fullscreen = true" in saved, f"game B undid game A's full screen: {saved}")
    check("scale = 1" in saved, f"game B's window factor was not saved: {saved}")


@suite.case
def saving_beside_a_named_pipe_ends_at_once(t):
    """A named pipe where the settings' temporary file goes: the save is
    refused in one line, and the program ends as soon as its window closed."""
    game = t.start()
    wl.reach_difficulty(game)
    path = settings_path(game.home)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    os.mkfifo(path + ".saving")
    full_screen_then_close(game)
    code = ends_within(t, game, "the save beside a named pipe")
    check(code == 0, f"exit code {code}")
    lines = stderr_lines(game)
    check(len(lines) == 1 and "boxing.conf.saving is a named pipe, not a regular file" in lines[0],
          f"standard error: {lines}")
    check(stat.S_ISFIFO(os.stat(path + ".saving").st_mode), "the named pipe was replaced")


# ---------------------------------------------------------------- --record


@suite.case
def record_over_a_recording_closed_at_once_keeps_it(t):
    """--record over a recording (meant: --replay), the window closed at
    once: the recording stays as it was, and one line says so."""
    path = t.path("best.rec")
    shutil.copyfile(NINE_ROUNDS, path)
    game = t.start(["--record", path], record=False)
    wl.reach_difficulty(game)
    game.close_window()
    game.expect_clean_exit()
    with open(path, "rb") as f, open(NINE_ROUNDS, "rb") as g:
        check(f.read() == g.read(), "the recording was replaced")
    check(not os.path.exists(path + ".part"), "the session's file was left behind")
    lines = stderr_lines(game)
    check(len(lines) == 1 and lines[0].endswith(
        " is left as it was: the game ended before its first answer, so this session is not "
        "recorded over it"), f"standard error: {lines}")

    # A game that got past the difficulty does replace it.
    game = t.start(["--record", path], record=False)
    wl.reach_menu(game)
    game.close_window()
    game.expect_clean_exit()
    recorded = read(path).splitlines()
    check(recorded[-1].startswith("end ") and recorded[-1].endswith(" stopped") and
          "key 9 9 13 28" in " ".join(recorded), f"the new recording: {recorded[-3:]}")


def make_device(path):
    """A device node, as root can make one; a link to one otherwise."""
    try:
        os.mknod(path, 0o666 | stat.S_IFCHR, os.makedev(1, 3))
    except PermissionError:
        os.symlink("/dev/null", path)


@suite.case
def record_into_what_is_no_file_is_refused_at_once(t):
    """A named pipe, a folder or a device as FILE, or a named pipe as
    FILE.part: refused before any window, in one line, with exit code 2,
    and left as it was."""
    cases = [
        ("a named pipe", "pipe.rec", os.mkfifo, "is a named pipe, not a regular file"),
        ("a folder", "folder.rec", os.mkdir, "is a folder, not a regular file"),
        ("a device", "null", make_device, "is a device, not a regular file"),
        ("a named pipe as FILE.part", "best.rec",
         lambda path: os.mkfifo(path + ".part"), ".part is a named pipe, not a regular file"),
    ]
    for what, name, make, said in cases:
        path = t.path(name)
        make(path)
        game = t.start(["--record", path], record=False, wait_for_window=False)
        code = ends_within(t, game, f"--record into {what}")
        lines = stderr_lines(game)
        check(code == 2, f"{what}: exit code {code}, expected 2")
        check(len(lines) == 1 and said in lines[0], f"{what}: standard error {lines}")
        check(not game.xdotool("search", "--pid", str(game.process.pid)).split(),
              f"{what}: a window opened")


# ---------------------------------------------------------------- waits


def padded_key(step, line, character, scan):
    """A key entry of 4000 bytes: the step written with leading zeros."""
    plain = f"key {step} {line} {character} {scan} 0\n"
    return f"key {'0' * (4000 - len(plain))}{step} {line} {character} {scan} 0\n"


def menu_recording_then_stall():
    """The start of a recording of a game: 72 KB of keys typed into the
    difficulty and rubbed out again (each 4000 bytes long), then difficulty
    7, Down and Enter in the boxer menu, as nine_rounds.rec has them. The
    pipe stalls after it: the replay waits there for the next entry."""
    typed = "".join(padded_key(9, 9, 55, 8) + padded_key(9, 9, 8, 14) for _ in range(9))
    return ("boxing-recording 1\nprogram 1.0.0\nseed 42110\n" + typed +
            "key 9 9 55 8 0\nkey 9 9 13 28 0\nkey 3889 28 0 80 0\nkey 3926 28 13 28 0\n").encode()


class StalledWriter:
    """Writes data into a pipe (a named one is opened for writing first)
    and then holds it open without writing, until release()."""

    def __init__(self, data, fd=None, path=None):
        self.data, self.fd, self.path = data, fd, path
        self.done = threading.Event()
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def run(self):
        fd = self.fd if self.fd is not None else os.open(self.path, os.O_WRONLY)
        try:
            os.write(fd, self.data)
            self.done.wait(120)
        except OSError:
            pass
        finally:
            os.close(fd)

    def release(self):
        self.done.set()
        self.thread.join(5)


def make_stalled_replay_test(source, ending):
    def stalled_replay_test(t):
        data = menu_recording_then_stall()
        server = wl.XServer() if ending == "display" else t.server
        try:
            if source == "pipe":
                read_end, write_end = os.pipe()
                game = wl.Game(t.executable, server, t.output_dir, f"{t.name}-0",
                               ["--replay", "/dev/stdin"], stdin=read_end, wait_for_window=False)
                os.close(read_end)
                writer = StalledWriter(data, fd=write_end)
            else:
                path = t.path("stalled.rec")
                os.mkfifo(path)
                game = wl.Game(t.executable, server, t.output_dir, f"{t.name}-0",
                               ["--replay", path], wait_for_window=False)
                writer = StalledWriter(data, path=path)
            t.games.append(game)
            game.find_window()
            # Played as it arrives: the replay gets past the difficulty and
            # into the menu, where the pipe stalls.
            try:
                game.wait_row(1, "CHOOSE A PLAYER-", timeout=10, column=1)
                reached_menu = True
            except wl.TestFailure:
                reached_menu = False
            time.sleep(0.5)
            if ending == "display":
                server.stop()
            else:
                os.kill(game.process.pid, signal.SIGTERM)
            code = ends_within(t, game, f"a replay from a stalled {source}, then {ending}")
        finally:
            writer.release()
            if server is not t.server:
                server.stop()
        expected = 101 if ending == "display" else 0
        check(code == expected, f"exit code {code}, expected {expected}")
        check(reached_menu, "the replay did not play the entries as they arrived")
    stalled_replay_test.__name__ = f"replay_from_a_stalled_{source}_ends_at_{ending}"
    stalled_replay_test.__doc__ = (
        f"A replay from a {source} that stalls: the entries that came are played, and "
        f"{'the display going away' if ending == 'display' else 'SIGTERM'} ends it within 2 s.")
    return stalled_replay_test


for _source in ("pipe", "named_pipe"):
    for _ending in ("sigterm", "display"):
        suite.case(make_stalled_replay_test(_source, _ending))


@suite.case
def headless_replay_from_a_named_pipe_ends_on_each_stop_signal(t):
    """--replay FIFO --headless with nobody writing: each stop signal ends
    it within 2 s, with exit code 0."""
    path = t.path("nobody.rec")
    os.mkfifo(path)
    for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        name = signal.Signals(number).name
        game = t.start(["--replay", path, "--headless"], record=False, wait_for_window=False,
                       prefix=["env", "--default-signal"])
        time.sleep(0.3)
        os.kill(game.process.pid, number)
        code = ends_within(t, game, f"{name} while the replay waits for a writer")
        check(code == 0, f"{name}: exit code {code}")


@suite.case
def replay_from_a_terminal_ends_on_ctrl_c(t):
    """--replay /dev/stdin at a terminal nobody types at: Ctrl+C ends it
    within 2 s, with exit code 0."""
    master, slave = pty.openpty()
    try:
        # The terminal becomes the program's own, as a shell's would be.
        game = t.start(["--replay", "/dev/stdin"], record=False, wait_for_window=False,
                       prefix=["env", "--default-signal", "setsid", "--ctty"], stdin=slave)
        time.sleep(0.5)
        check(game.running(), f"the program ended before Ctrl+C (exit {game.process.poll()})")
        os.write(master, b"\x03")
        code = ends_within(t, game, "Ctrl+C while the replay waits for the terminal")
        check(code == 0, f"exit code {code}")
    finally:
        os.close(slave)
        os.close(master)


@suite.case
def a_storm_of_stop_signals_ends_in_order(t):
    """SIGTERM every millisecond from the moment the handlers are in until
    the program has ended: every run ends with exit code 0, not killed, and
    leaves its recording whole (or none, when its game never started)."""
    wanted = 1 << (signal.SIGTERM - 1)
    codes = []
    for run in range(20):
        path = t.path(f"storm-{run}.rec")
        game = t.start(["--record", path], record=False, wait_for_window=False,
                       prefix=["env", "--default-signal"])
        deadline = time.monotonic() + 10
        while game.running() and time.monotonic() < deadline:
            with open(f"/proc/{game.process.pid}/status") as f:
                caught = [int(line.split()[1], 16) for line in f if line.startswith("SigCgt:")]
            if caught and caught[0] & wanted:
                break
            time.sleep(0.002)
        while game.process.poll() is None and time.monotonic() < deadline:
            os.kill(game.process.pid, signal.SIGTERM)
            time.sleep(0.001)
        codes.append(game.process.wait())
        check(not os.path.exists(path + ".part"), f"run {run}: the recording was left unfinished")
        if os.path.exists(path):
            last = read(path).splitlines()[-1]
            check(last.startswith("end ") and last.endswith(" stopped"),
                  f"run {run}: the recording ends with {last!r}")
    t.note(f"exit codes: {codes}")
    check(all(code == 0 for code in codes), f"exit codes {codes}, expected 0 every time")
