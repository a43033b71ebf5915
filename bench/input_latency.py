#!/usr/bin/env python3
"""From a key or pad press to the first window pixel it changes, in the fight.

The game runs under a private Xvfb with the virtual pad preloaded
(libvirtual_pad.so beside the executable, built from
tests/window/virtual_pad/). In the fight, Down (the block) moves the
player's left glove so that the window pixel at (240, 400), the middle of
that glove at rest, becomes glove-coloured: the block's first pixel on
screen. Each press is sent, the pixel is read back with XGetImage in a loop
until it changes, then the key is released and the block is let run out
before the next press, after a random pause so that presses fall anywhere in
the host's pass. Difficulty 7 takes no health, and a block costs less
stamina than it wins back, so a hundred presses fit in one round.

A key press is an XTest key event, flushed to the server; a pad press is a
line the virtual pad reads within its 1 ms poll (so pad figures include up
to a millisecond of that poll).

With --browser SITE_URL the browser build is measured in each run as well,
right after the desktop's: the same fight, key and pixel in headless
Chromium (tests/web/web_figures.mjs --key-to-pixel), from the key's event
to the put that changed the canvas pixel; the difference of the medians is
printed run by run and over the runs.

Usage: bench/input_latency.py BUILD_DIR/boxing [OTHER/boxing ...] [--presses N] [--runs R]
                              [--keyboard-only] [--browser SITE_URL]
Prints min / median / p95 / max in ms for the keyboard and the pad, for each
of R runs (the devices alternate within a run), then the spread over runs.
With several executables (two builds to compare), each run plays them one
after the other, so that they are measured side by side.
"""

import argparse
import ctypes
import os
import random
import re
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "window"))

import windowlib as wt  # noqa: E402

PROBE = (240, 400)
DPAD_DOWN = 12
KEYCODE_DOWN = 116  # the X server's key code of the Down arrow


class Pixels:
    """One window pixel read straight from the X server."""

    def __init__(self, display):
        self.x = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        x = self.x
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XGetImage.restype = ctypes.c_void_p
        x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x.XGetPixel.restype = ctypes.c_ulong
        x.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
        x.XDestroyImage.argtypes = [ctypes.c_void_p]
        x.XFlush.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                ctypes.c_ulong]
        self.d = x.XOpenDisplay(display.encode())
        if not self.d:
            raise SystemExit("cannot open the X display")

    def pixel(self, window, x, y):
        image = self.x.XGetImage(self.d, window, x, y, 1, 1, 0xFFFFFFFF, 2)  # ZPixmap
        if not image:
            return None
        value = self.x.XGetPixel(image, 0, 0) & 0xFFFFFF
        self.x.XDestroyImage(image)
        return value

    def key(self, keycode, down):
        self.xtst.XTestFakeKeyEvent(self.d, keycode, 1 if down else 0, 0)
        self.x.XFlush(self.d)


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(fraction * (len(ordered) - 1))))]


def summary(values):
    return (f"min {min(values):5.1f}  median {statistics.median(values):5.1f}  "
            f"p95 {percentile(values, 0.95):5.1f}  max {max(values):5.1f} ms")


def browser_run(url, presses):
    """The browser's key-to-pixel times of one run, in ms."""
    figures = os.path.join(HERE, "..", "tests", "web", "web_figures.mjs")
    result = subprocess.run(["node", figures, url, "--key-to-pixel", str(presses)],
                            capture_output=True, text=True, cwd=os.path.dirname(figures))
    found = re.search(r"^key to pixel in the browser, ms: (.*)$", result.stdout, re.MULTILINE)
    if result.returncode != 0 or not found:
        raise SystemExit(f"the browser's run failed:\n{result.stdout}{result.stderr}")
    return [float(value) for value in found.group(1).split()]


def one_run(executable, server, presses, devices):
    library = os.path.join(os.path.dirname(os.path.abspath(executable)), "libvirtual_pad.so")
    if "pad" in devices and not os.path.exists(library):
        raise SystemExit(f"no {library}: build with SDL 2's headers (libsdl2-dev)")
    handle, commands = tempfile.mkstemp(prefix="boxing-pad-")
    os.close(handle)
    env = {"LD_PRELOAD": library, "BOXING_VIRTUAL_PAD": commands} if "pad" in devices else {}
    game = wt.Game(executable, server, tempfile.gettempdir(), "latency", ["--scale", "1"], env)
    pixels = Pixels(server.display)

    def send(line):
        with open(commands, "a") as f:
            f.write(line + "\n")

    try:
        wt.reach_difficulty(game)
        game.type("7")
        game.keys("Return")
        game.wait_row(8, "6)CREATE", column=1)
        game.keys("Return")
        game.wait_row(1, "AND THE MAIN EVENT.....", column=1)
        game.keys("space")
        game.wait_until(lambda s: s.row_text(1)[35:41] == "HEALTH", "the fight", timeout=8)
        time.sleep(0.5)
        rest = pixels.pixel(game.window, *PROBE)
        times = {device: [] for device in devices}
        misses = 0
        for number in range(len(devices) * presses):
            device = devices[number % len(devices)]
            time.sleep(random.uniform(0.0, 0.04))
            start = time.monotonic()
            if device == "keyboard":
                pixels.key(KEYCODE_DOWN, True)
            else:
                send(f"button {DPAD_DOWN} 1")
            seen = None
            while time.monotonic() - start < 0.5:
                value = pixels.pixel(game.window, *PROBE)
                if value != rest:
                    seen = time.monotonic()
                    if os.environ.get("LATENCY_DEBUG"):
                        print(device, hex(rest), hex(value), 1000 * (seen - start))
                    break
            if device == "keyboard":
                pixels.key(KEYCODE_DOWN, False)
            else:
                send(f"button {DPAD_DOWN} 0")
            if seen is None:
                misses += 1
            else:
                times[device].append(1000 * (seen - start))
            # The block runs half a second; then the glove is back at rest. A
            # frame drawn half way (the page is cleared whenever either boxer
            # changes action) can show the pixel at rest for a moment, so the
            # rest must hold for a few frames.
            time.sleep(max(0.0, start + 0.6 - time.monotonic()))
            deadline = time.monotonic() + 2.0
            steady = 0
            while steady < 4 and time.monotonic() < deadline:
                steady = steady + 1 if pixels.pixel(game.window, *PROBE) == rest else 0
                time.sleep(0.02)
        game.close_window()
        game.wait_exit()
        return times, misses
    finally:
        game.finish()
        os.unlink(commands)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("executables", nargs="+")
    parser.add_argument("--presses", type=int, default=100, help="per device and run")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--keyboard-only", action="store_true", help="no pad presses")
    parser.add_argument("--browser", metavar="SITE_URL",
                        help="the browser build served there, measured in each run too")
    args = parser.parse_args()
    devices = ("keyboard",) if args.keyboard_only else ("keyboard", "pad")
    server = wt.XServer()
    medians = {(exe, device): [] for exe in args.executables for device in devices}
    browser_medians = []
    try:
        for run in range(1, args.runs + 1):
            if args.browser:
                values = browser_run(args.browser, args.presses)
                browser_medians.append(statistics.median(values))
                print(f"run {run} browser  keyboard ({len(values)} presses): {summary(values)}",
                      flush=True)
            for executable in args.executables:
                times, misses = one_run(executable, server, args.presses, devices)
                for device in devices:
                    values = times[device]
                    if not values:
                        print(f"run {run} {executable} {device:8}: no press was seen")
                        continue
                    medians[(executable, device)].append(statistics.median(values))
                    print(f"run {run} {executable} {device:8} ({len(values)} presses): "
                          f"{summary(values)}", flush=True)
                if misses:
                    print(f"run {run} {executable}: {misses} presses changed nothing within "
                          "0.5 s (a block still running, or too little stamina)")
    finally:
        server.stop()
    for (executable, device), values in medians.items():
        if len(values) > 1:
            print(f"{executable} {device:8} median over runs: {statistics.median(values):5.1f} ms "
                  f"(spread {min(values):.1f} to {max(values):.1f})")
    desktop = medians.get((args.executables[0], "keyboard"), [])
    if browser_medians and len(desktop) == len(browser_medians):
        behind = [b - d for b, d in zip(browser_medians, desktop)]
        print(f"browser median over runs: {statistics.median(browser_medians):5.1f} ms (spread "
              f"{min(browser_medians):.1f} to {max(browser_medians):.1f})")
        print("browser behind the desktop, by run: " +
              " ".join(f"{value:+.1f}" for value in behind) +
              f" ms; median {statistics.median(behind):+.1f} ms")
    return 0


if __name__ == "__main__":
    sys.exit(main())
