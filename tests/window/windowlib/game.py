"""One run of the executable in a window of the test's X server: keys in
through xdotool (XTEST, as from a keyboard), the window closed through
WM_DELETE_WINDOW as a window manager closes it, its pixels read back with
ImageMagick's import, its processor and memory read from /proc."""

import os
import re
import shutil
import subprocess
import tempfile
import time

from . import replay_checks
from .checks import TestFailure, check
from .screen import HEIGHT, WIDTH, Shot

# The first line of a sanitizer's report on standard error.
SANITIZER_REPORT = re.compile(r"(WARNING|ERROR): \w+Sanitizer: [^\n]*")


class Game:
    """One run of the executable in the window. Its settings and pictures go
    to a home folder of its own unless `env` names others; `size` is the
    window it waits for. `prefix` is a command the executable runs under (one
    that execs it, so that the process stays the game's); without
    `wait_for_window` the caller looks for the window itself; without
    `record` the session is not recorded (a program that is not the game);
    `stdin` is what the program reads as standard input (as Popen takes it)."""

    def __init__(self, executable, server, output_dir, name, arguments=(), env=None,
                 size=(WIDTH, HEIGHT), prefix=(), wait_for_window=True, record=True,
                 stdin=None):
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
        self.recording = (replay_checks.RecordedSession()
                          if record and "--replay" not in arguments else None)
        if self.recording:
            arguments = [*arguments, *self.recording.arguments()]
        self.process = subprocess.Popen([*prefix, os.path.abspath(executable), *arguments],
                                        cwd=self.workdir, env=self.env, stdin=stdin,
                                        stdout=self.stdout, stderr=self.stderr)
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

    def window_size(self):
        """The window's size as "WIDTHxHEIGHT" (1024x768 in full screen)."""
        geometry = self.xdotool("getwindowgeometry", str(self.window))
        return geometry.split("Geometry:")[1].split()[0] if "Geometry:" in geometry else ""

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
