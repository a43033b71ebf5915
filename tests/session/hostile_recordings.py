#!/usr/bin/env python3
"""Hostile recordings replayed headless: each case's exit code, message and
bounds.

Usage: hostile_recordings.py EXECUTABLE

Every case is a file no game made (or one a game made and a disk cut
short); each must be refused with exit code 2 and one line naming the line,
or replay to its verdict, within its memory limit and long before the hang
guard. The large files (a gigabyte of keys at one step, ten million keys at
one step, two million well-formed keys one after another) are generated
here at run time, and run under an address-space limit of 200 MB, so that a
reader that held the file in memory would fail them. The figures (time and
peak resident memory of each case) are printed, not checked, except the
memory: every replay stays under 32 MB resident (a figure that includes
the few megabytes this script had when it started the program).
"""

import os
import subprocess
import sys
import tempfile
import time

HEADER = "boxing-recording 1\nprogram 1.0.0\nseed 1\n"
# Keys that bring the game to the boxer menu: difficulty 7, Enter.
TO_THE_MENU = "key 9 9 55 8 0\nkey 9 9 13 28 0\n"
ADDRESS_SPACE = 200 * 1024 * 1024
# Far beyond the longest replay a file may make (about a second); only a
# replay that does not end meets it.
HANG_GUARD = 60
# Resident memory the streaming reader stays under, whatever the file.
MOST_RESIDENT_KB = 32 * 1024


def repeated(line, count, chunk=1 << 16):
    """Writes line count times in blocks."""
    def write(f):
        block = line * chunk
        whole, rest = divmod(count, chunk)
        for _ in range(whole):
            f.write(block)
        f.write(line * rest)
    return write


def spread_keys(count):
    """count keys, one every four steps from step 9."""
    def write(f):
        lines = []
        for index in range(count):
            lines.append(b"key %d 28 0 80 0\n" % (9 + 4 * index))
            if len(lines) == 65536:
                f.write(b"".join(lines))
                lines = []
        f.write(b"".join(lines))
    return write


def text(body):
    return lambda f: f.write(body.encode("latin-1"))


# (what, the file's text after the header or a writer of it, exit code,
#  what standard error says, whether it runs under the memory limit)
CASES = [
    ("milliseconds at the 32-bit wrap", text("key 9 9 48 11 4294967295\n"), 2,
     ":4: milliseconds 4294967295 in 'key' are longer than any recorded pause", False),
    ("an end no game reaches", text("end 18446744073709551615 28 stopped\n"), 2,
     ":4: step 18446744073709551615 is beyond any game's (16777216)", False),
    ("a key at step 88,864,009", text(TO_THE_MENU + "key 88864009 28 0 80 0\n"), 2,
     ":6: step 88864009 is beyond any game's", False),
    ("a game over at step 834,040,982", text("end 834040982 340 game-over\n"), 2,
     ":4: step 834040982 is beyond any game's", False),
    ("a key at the last step a recording holds",
     text(TO_THE_MENU + "key 16777216 28 0 80 0\n"), 3,
     "which the game passed by", False),
    ("a stopped end at the last step", text(TO_THE_MENU + "end 16777216 28 stopped\n"), 3,
     "replay diverged at statement", False),
    ("an hour's hesitation at every typed key",
     text("key 9 9 55 8 3600000\nkey 9 9 13 28 3600000\nend 9 9 stopped\n"), 0,
     "", False),
    ("a last line cut short", text(TO_THE_MENU + "key 3889 28 0 8"), 0,
     ":6: the file stops in the middle of this line; the recording ends before it", False),
    ("CRLF line ends", lambda f: f.write(HEADER.replace("\n", "\r\n").encode()
                                         + b"key 9 9 55 8 0\r\nend 9 9 stopped\r\n"), 0,
     "", False),
    ("a byte-order mark", lambda f: f.write(b"\xef\xbb\xbf" + HEADER.encode()
                                            + b"end 9 9 stopped\n"), 0, "", False),
    ("escape bytes in an entry", text("jab\x1b[2J 9 9\n"), 2,
     ":4: a control character in the line", False),
    ("ten million keys at one step", repeated(b"key 9 9 48 11 0\n", 10_000_000), 2,
     ":4100: more than 4096 entries at step 9", True),
    ("a gigabyte of keys at one step", repeated(b"key 9 9 48 11 0\n", 67_108_864), 2,
     ":4100: more than 4096 entries at step 9", True),
    ("two million keys, one every four steps", spread_keys(4_194_305), 2,
     ":2097156: more than 2097152 entries", True),
]


def run(executable, path, limited):
    """(exit code, standard error, seconds, peak resident KB) of one replay.

    The limit is set by prlimit rather than in a forked Python, so that the
    child's peak is the program's own and not the copy of this script's."""
    command = [executable, "--replay", path, "--headless"]
    if limited:
        command = ["prlimit", f"--as={ADDRESS_SPACE}", "--"] + command
    started = time.monotonic()
    with tempfile.TemporaryFile() as err:
        child = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=err,
                                 env={k: v for k, v in os.environ.items() if k != "DISPLAY"})
        deadline = started + HANG_GUARD
        while True:
            pid, status, usage = os.wait4(child.pid, os.WNOHANG)
            if pid != 0:
                break
            if time.monotonic() > deadline:
                child.kill()
                child.wait()
                raise subprocess.TimeoutExpired(command, HANG_GUARD)
            time.sleep(0.005)
        seconds = time.monotonic() - started
        err.seek(0)
        text = err.read().decode("utf-8", "replace")
    return os.waitstatus_to_exitcode(status), text, seconds, usage.ru_maxrss


def through_a_pipe(executable):
    """A recording read from a pipe, which cannot be read twice, is played as
    it is read: a good one to its outcome, a bad one to the fault."""
    recorded = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data",
                            "nine_rounds.rec")
    with open(recorded, "rb") as f:
        good = f.read()
    bad = (HEADER + "key 9 9 55 8 0\n").encode() + b"key 9 9 48 11 0\n" * 5000
    failures = []
    for what, data, code, message in [
            ("a recorded game through a pipe", good, 0, ""),
            ("too many keys through a pipe", bad, 2, ":4100: more than 4096 entries at step 9")]:
        result = subprocess.run([executable, "--replay", "/dev/stdin", "--headless"], input=data,
                                capture_output=True, timeout=HANG_GUARD)
        err = result.stderr.decode("utf-8", "replace")
        print(f"{what}: exit {result.returncode}")
        if result.returncode != code or message not in err:
            failures.append(f"{what}: exit {result.returncode}, standard error {err!r}")
        if code == 0 and b"winner " not in result.stdout:
            failures.append(f"{what}: no outcome printed")
    return failures


def recording_into_a_file(executable):
    """--record FILE: the old FILE stays whole until a game has been
    recorded, and a session that ends before its first answer leaves it as
    it was; a second game recording to the same FILE is refused."""
    failures = []
    with tempfile.TemporaryDirectory(prefix="boxing-record-") as folder:
        path = os.path.join(folder, "best.rec")
        config = os.path.join(folder, "config")
        with open(path, "w") as f:
            f.write("the old recording\n")
        base = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
        base["XDG_CONFIG_HOME"] = config
        no_display = dict(base, SDL_VIDEODRIVER="nonexistent")
        result = subprocess.run([executable, "--record", path], env=no_display,
                                capture_output=True, timeout=HANG_GUARD)
        with open(path) as f:
            kept = f.read()
        print(f"recording with no display: exit {result.returncode}")
        if result.returncode != 100 or kept != "the old recording\n" or \
                os.path.exists(path + ".part"):
            failures.append(f"recording with no display: exit {result.returncode}, "
                            f"the file holds {kept!r}")

        dummy = dict(base, SDL_VIDEODRIVER="dummy")
        first = subprocess.Popen([executable, "--record", path], env=dummy,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        deadline = time.monotonic() + 20
        while not os.path.exists(path + ".part") and time.monotonic() < deadline:
            time.sleep(0.01)
        second = subprocess.run([executable, "--record", path], env=dummy,
                                capture_output=True, timeout=HANG_GUARD)
        err = second.stderr.decode("utf-8", "replace")
        print(f"a second game recording to the same file: exit {second.returncode}")
        if second.returncode != 2 or "another game is recording into it" not in err:
            failures.append(f"a second game: exit {second.returncode}, {err!r}")
        with open(path) as f:
            kept = f.read()
        if kept != "the old recording\n":
            failures.append(f"while a game records, the file holds {kept!r}")
        # Stopped once the script runs (the seed is recorded), before anyone
        # typed the difficulty: no game to keep over the old one.
        while time.monotonic() < deadline:
            with open(path + ".part") as f:
                if "\nseed " in f.read():
                    break
            time.sleep(0.01)
        first.terminate()
        code = first.wait(timeout=HANG_GUARD)
        err = first.stderr.read().decode("utf-8", "replace")
        with open(path) as f:
            kept = f.read()
        print(f"the first game, stopped before its first answer: exit {code}, "
              f"the file holds {kept!r}")
        if code != 0 or kept != "the old recording\n" or os.path.exists(path + ".part") or \
                err.count("\n") != 1 or "is left as it was" not in err:
            failures.append(f"the first game: exit {code}, the file holds {kept!r}, "
                            f"standard error {err!r}")
    return failures


def main():
    executable = sys.argv[1]
    failures = []
    with tempfile.TemporaryDirectory(prefix="boxing-hostile-") as folder:
        for what, write, code, message, limited in CASES:
            path = os.path.join(folder, "hostile.rec")
            # Written by a child of this script, so that the script itself
            # stays small: a program's peak resident memory counts what its
            # parent had when it forked.
            writer = os.fork()
            if writer == 0:
                with open(path, "wb") as f:
                    if what not in ("CRLF line ends", "a byte-order mark"):
                        f.write(HEADER.encode())
                    write(f)
                os._exit(0)
            os.waitpid(writer, 0)
            size = os.path.getsize(path)
            try:
                returncode, err, seconds, peak = run(executable, path, limited)
            except subprocess.TimeoutExpired:
                failures.append(f"{what}: still running after {HANG_GUARD} s")
                continue
            print(f"{what}: {size} bytes, exit {returncode}, {seconds:.2f} s, "
                  f"peak resident {peak} KB")
            problems = []
            if returncode != code:
                problems.append(f"exit code {returncode}, expected {code}")
            if message not in err:
                problems.append(f"standard error {err!r} does not say {message!r}")
            if code == 2 and err.count("\n") != 1:
                problems.append(f"not one line: {err!r}")
            if peak > MOST_RESIDENT_KB:
                problems.append(f"peak resident {peak} KB, over {MOST_RESIDENT_KB} KB")
            if "\x1b" in err:
                problems.append("an escape byte reached the terminal")
            failures += [f"{what}: {p}" for p in problems]
            os.remove(path)
    failures += through_a_pipe(executable)
    failures += recording_into_a_file(executable)
    for failure in failures:
        print("FAIL", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
