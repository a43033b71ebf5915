"""The case runner: suites of cases, each case a function of one TestRun, run
side by side in jobs that each own an X server, with their notes and figures
reported at the end.

A suite is a file that holds `suite = Suite()` and registers its cases with
`@suite.case` (or `@suite.case(skip="why")`)."""

import argparse
import importlib.machinery
import os
import shutil
import sys
import tempfile
import threading
import time
import traceback
import types

from . import replay_checks
from .checks import TestFailure, check
from .game import Game
from .xserver import XServer


class Suite:
    """The cases of one suite file, in the order they are registered."""

    def __init__(self):
        self.cases = []

    def case(self, function=None, *, skip=None):
        """Registers a case; with skip, a case listed but not run, and why."""
        def register(function):
            function.skip_reason = skip
            self.cases.append(function)
            return function
        return register(function) if function is not None else register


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
        self.folder = None
        # A sanitizer build: its processor and memory figures are not judged.
        self.sanitized = False

    def start(self, arguments=(), **options):
        """A new run of the game; arguments and options as Game takes them."""
        game = Game(self.executable, self.server, self.output_dir,
                    f"{self.name}-{len(self.games)}", arguments, **options)
        self.games.append(game)
        return game

    def path(self, *names):
        """A path in a folder of the test's own, made on first use and
        removed when the test ends."""
        if self.folder is None:
            self.folder = tempfile.mkdtemp(prefix="boxing-case-")
        return os.path.join(self.folder, *names)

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
            if self.folder is not None:
                shutil.rmtree(self.folder, ignore_errors=True)
        return error, time.monotonic() - started


def load_suite(path):
    """The Suite of a suite file, its cases each told the suite's name."""
    if not os.path.isfile(path):
        raise SystemExit(f"no suite {path}")
    name = os.path.splitext(os.path.basename(path))[0]
    module_name = f"window_suite_{name}"
    module = types.ModuleType(module_name)
    module.__file__ = path
    sys.modules[module_name] = module
    importlib.machinery.SourceFileLoader(module_name, path).exec_module(module)
    suite = getattr(module, "suite", None)
    if not isinstance(suite, Suite):
        raise SystemExit(f"{path}: no `suite = Suite()` in it")
    for function in suite.cases:
        function.suite_name = name
    return suite


def print_figures(results):
    figures = [(figure, test) for test, (_, _, run) in results.items() for figure in run.figures]
    if not figures:
        return
    print("\nfigures:")
    for (name, value, goal, floor, limit), test in sorted(figures):
        shown = f"{value:.2f}" if isinstance(value, float) else str(value)
        bounds = " ".join(([f"> {floor}"] if floor is not None else []) +
                          ([f"< {limit}"] if limit is not None else []))
        against = f"limit {bounds}"
        if goal is not None:
            against += f", goal < {goal}" + ("" if value < goal else " OVER GOAL")
        print(f"  {name:45s} {shown:>10s}  {against:32s} ({test})")


def main(suite_folder, description, first=()):
    """The command line: runs the cases of the suites named (files, or names
    of the files in suite_folder), every suite there when none is named,
    those named in `first` before the others."""
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("executable")
    parser.add_argument("suites", nargs="*", metavar="SUITE",
                        help=f"a suite file, or the name of one in {suite_folder} "
                        "(default: all of them)")
    parser.add_argument("--sanitized", action="store_true",
                        help="a sanitizer build: its processor and memory figures are not judged")
    parser.add_argument("--jobs", type=int, default=4, help="tests run side by side")
    parser.add_argument("--only", action="append", default=[], help="run tests matching this")
    parser.add_argument("--list", action="store_true")
    parser.add_argument("--output", default=None, help="where screenshots of failures go")
    args = parser.parse_args()

    paths = [name if os.sep in name or name.endswith(".py")
             else os.path.join(suite_folder, name + ".py") for name in args.suites]
    if not paths:
        names = sorted(name[:-3] for name in os.listdir(suite_folder)
                       if name.endswith(".py") and not name.startswith("_"))
        names = [name for name in first if name in names] + \
            [name for name in names if name not in first]
        paths = [os.path.join(suite_folder, name + ".py") for name in names]
    all_tests = [function for path in paths for function in load_suite(path).cases]
    names = [f.__name__ for f in all_tests]
    twice = sorted({name for name in names if names.count(name) > 1})
    if twice:
        raise SystemExit(f"cases of the same name in two places: {', '.join(twice)}")

    tests = [f for f in all_tests if not args.only or any(p in f.__name__ for p in args.only)]
    if args.list:
        for f in tests:
            print(f"{f.suite_name}: {f.__name__}")
        return 0
    if not os.access(args.executable, os.X_OK):
        print(f"not an executable: {args.executable}", file=sys.stderr)
        return 2
    output_dir = args.output or os.path.join(os.path.dirname(os.path.abspath(args.executable)),
                                             "window-test-output")
    os.makedirs(output_dir, exist_ok=True)

    skipped = [f for f in tests if f.skip_reason]
    for function in skipped:
        print(f"skip {function.__name__}: {function.skip_reason}", flush=True)
    queue = [f for f in tests if not f.skip_reason]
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
    threads = [threading.Thread(target=worker) for _ in range(max(1, min(args.jobs, len(queue))))]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()

    print_figures(results)
    failed = [name for name, (error, _, _) in results.items() if error is not None]
    print("\nby suite:")
    for path in paths:
        name = os.path.splitext(os.path.basename(path))[0]
        ran = [f.__name__ for f in tests if f.suite_name == name and f.__name__ in results]
        passed = [test for test in ran if results[test][0] is None]
        left_out = sum(1 for f in skipped if f.suite_name == name)
        if not ran and not left_out:
            continue
        print(f"  {name:30s} {len(passed)} of {len(ran)} passed" +
              (f", {left_out} skipped" if left_out else ""))
    print(f"\n{len(results) - len(failed)} of {len(results)} window tests passed "
          f"in {time.monotonic() - started:.0f} s" +
          (f", {len(skipped)} skipped" if skipped else ""))
    if failed:
        print("failed: " + ", ".join(failed))
        print(f"screenshots of the failures are in {output_dir}")
    return 1 if failed else 0
