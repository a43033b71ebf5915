#!/usr/bin/env python3
"""Figures of the headless replay on the worst recordings it accepts or
refuses: time and peak resident memory of each, repeated, with the spread.

Usage: tools/recording_figures.py EXECUTABLE [REPEATS]

The cases are those of tests/session/hostile_recordings.py that take the
longest (a replay to the last step a recording holds, the largest files)
and a recorded nine-round game for comparison. Nothing is checked here. The peak includes the few megabytes of this
script at the fork that starts the program.
"""

import os
import statistics
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "session"))
import hostile_recordings as hostile  # noqa: E402

WANTED = [
    "a key at the last step a recording holds",
    "a stopped end at the last step",
    "a gigabyte of keys at one step",
    "two million keys, one every four steps",
]


def main():
    executable = sys.argv[1]
    repeats = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    recorded = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "data",
                            "nine_rounds.rec")
    with tempfile.TemporaryDirectory(prefix="boxing-figures-") as folder:
        cases = [("a recorded nine-round game", recorded)]
        for what, write, _, _, _ in hostile.CASES:
            if what in WANTED:
                path = os.path.join(folder, f"{len(cases)}.rec")
                # Written by a child, so that this script stays small: a
                # program's peak resident size counts its parent's at the fork.
                writer = os.fork()
                if writer == 0:
                    with open(path, "wb") as f:
                        f.write(hostile.HEADER.encode())
                        write(f)
                    os._exit(0)
                os.waitpid(writer, 0)
                cases.append((what, path))
        print(f"{repeats} runs each: median (min-max) seconds, peak resident KB")
        for what, path in cases:
            times, peaks = [], []
            for _ in range(repeats):
                _, _, seconds, peak = hostile.run(executable, path, False)
                times.append(seconds)
                peaks.append(peak)
            print(f"{what} ({os.path.getsize(path)} bytes): {statistics.median(times):.3f} s "
                  f"({min(times):.3f}-{max(times):.3f}), {max(peaks)} KB")


if __name__ == "__main__":
    main()
