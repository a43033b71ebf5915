"""The game in a window of any size: on a desktop of another size the
window scales the page by whole factors, on black, and full screen fills
the desktop. The page is read back out of the window's pixels, so that the
text helpers work at any factor; another client's window can cover the
game's."""

import ctypes
import subprocess
import time

from .checks import TestFailure, check
from .game import Game
from .screen import COLOURS, HEIGHT, WIDTH, Shot

PAGE_WIDTH, PAGE_HEIGHT = WIDTH, HEIGHT


class Image:
    """A screenshot of a whole window of any size: RGB bytes."""

    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb

    def row(self, y):
        return self.rgb[y * self.width * 3:(y + 1) * self.width * 3]

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return self.rgb[i:i + 3]

    def blocks_are_one_colour(self, factor):
        """Every factor x factor block of pixels, from the top-left, is one colour."""
        for y in range(0, self.height, factor):
            first = self.row(y)
            for copy in range(1, factor):
                if self.row(y + copy) != first:
                    return False
            for channel in range(3):
                reference = first[channel::3 * factor]
                for column in range(1, factor):
                    if first[3 * column + channel::3 * factor] != reference:
                        return False
        return True

    def page(self, picture):
        """The page as the picture (x, y, width, height) shows it: for each
        page pixel, the first window pixel that shows it."""
        x0, y0, width, height = picture
        columns = [x0 + -(-column * width // PAGE_WIDTH) for column in range(PAGE_WIDTH)]
        out = bytearray(PAGE_WIDTH * PAGE_HEIGHT * 3)
        for row in range(PAGE_HEIGHT):
            line = self.row(y0 + -(-row * height // PAGE_HEIGHT))
            at = row * PAGE_WIDTH * 3
            for column, x in enumerate(columns):
                out[at + column * 3:at + column * 3 + 3] = line[x * 3:x * 3 + 3]
        return bytes(out)

    def black_outside(self, picture):
        x0, y0, width, height = picture
        for y in range(self.height):
            line = self.row(y)
            if y < y0 or y >= y0 + height:
                if line.count(0) != len(line):
                    return False
                continue
            left, right = line[:x0 * 3], line[(x0 + width) * 3:]
            if left.count(0) != len(left) or right.count(0) != len(right):
                return False
        return True


    def snapped(self):
        """Each pixel as the nearest of the game's 16 colours: a display of
        fewer bits per colour shows them only nearly."""
        nearest = {}
        out = bytearray(len(self.rgb))
        for i in range(0, len(self.rgb), 3):
            shown = self.rgb[i:i + 3]
            colour = nearest.get(shown)
            if colour is None:
                colour = bytes(min(COLOURS, key=lambda c: sum((a - b) ** 2
                                                                 for a, b in zip(c, shown))))
                nearest[shown] = colour
            out[i:i + 3] = colour
        return Image(self.width, self.height, bytes(out))


class ScaledGame(Game):
    """The game in a window of any size. shot() gives the page as the window
    shows it (a Shot, so that the text helpers work); `picture` says
    where the page is, and follows the window's size unless a test sets it."""

    def __init__(self, *args, **options):
        self.started = time.monotonic()
        self.picture = None
        self.snap_colours = False
        self.ended_after = None
        super().__init__(*args, **options)

    def find_window(self, timeout=15):
        """Waits for the window; leaves it None when the program ends first.
        A window that SDL makes and takes away again while a mode cannot be
        set does not count: the window must still be there a moment later."""
        deadline = time.monotonic() + timeout
        seen = None
        while time.monotonic() < deadline:
            if not self.running():
                self.ended_after = time.monotonic() - self.started
                return
            found = self.xdotool("search", "--pid", str(self.process.pid), "--name",
                                 "^Untitled$").split()
            if found and found[0] == seen:
                self.window = int(seen)
                self.xdotool("windowfocus", seen)
                return
            seen = found[0] if found else None
            time.sleep(0.2)
        raise TestFailure("no window appeared")

    def geometry(self):
        """(x, y, width, height) of the window on the screen."""
        info = subprocess.run(["xwininfo", "-id", str(self.window)], env=self.env,
                              capture_output=True, text=True, timeout=10).stdout
        values = {}
        for line in info.splitlines():
            key, _, value = line.strip().partition(":")
            values[key] = value.strip()
        return (int(values.get("Absolute upper-left X", 0)),
                int(values.get("Absolute upper-left Y", 0)),
                int(values.get("Width", 0)), int(values.get("Height", 0)))

    def image(self):
        _, _, width, height = self.geometry()
        result = subprocess.run(["import", "-window", str(self.window), "-depth", "8", "rgb:-"],
                                env=self.env, capture_output=True, timeout=20)
        check(len(result.stdout) == width * height * 3,
              f"no screenshot of the {width}x{height} window")
        image = Image(width, height, result.stdout)
        return image.snapped() if self.snap_colours else image

    def window_picture(self, width, height):
        factor = max(1, min(width // PAGE_WIDTH, height // PAGE_HEIGHT))
        return (int((width - PAGE_WIDTH * factor) / 2), int((height - PAGE_HEIGHT * factor) / 2),
                PAGE_WIDTH * factor, PAGE_HEIGHT * factor)

    def shot(self):
        image = self.image()
        picture = self.picture or self.window_picture(image.width, image.height)
        self.last_image = image
        self.last_shot = Shot(image.page(picture))
        return self.last_shot

    def wait_size(self, width, height, timeout=10):
        deadline = time.monotonic() + timeout
        while True:
            left, top, *size = self.geometry()
            if size == [width, height]:
                if self.picture is not None and (left, top) != (0, 0):
                    # Full screen: with no window manager under Xvfb to put
                    # the window in the corner, the test does.
                    self.xdotool("windowmove", str(self.window), "0", "0")
                    continue
                return
            check(time.monotonic() < deadline, f"the window is {size}, not {width}x{height}")
            time.sleep(0.05)


class CoveringWindow:
    """Another client's window over the game's: mapped, then taken away."""

    def __init__(self, display, geometry):
        self.x = ctypes.CDLL("libX11.so.6")
        x = self.x
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XCreateSimpleWindow.restype = ctypes.c_ulong
        x.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                          ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                                          ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
        for name in ("XMapRaised", "XUnmapWindow", "XDestroyWindow"):
            getattr(x, name).argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.display = x.XOpenDisplay(display.encode())
        check(self.display, "cannot open the X display")
        left, top, width, height = geometry
        self.window = x.XCreateSimpleWindow(self.display, x.XDefaultRootWindow(self.display),
                                            left, top, width, height, 0, 0, 0xFFFFFF)

    def show(self):
        self.x.XMapRaised(self.display, self.window)
        self.x.XSync(self.display, 0)

    def hide(self):
        self.x.XUnmapWindow(self.display, self.window)
        self.x.XSync(self.display, 0)

    def close(self):
        self.x.XDestroyWindow(self.display, self.window)
        self.x.XCloseDisplay(self.display)
