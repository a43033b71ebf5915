"""A private X server (Xvfb) and the few Xlib calls that xdotool lacks,
through ctypes."""

import ctypes
import os
import subprocess

from .checks import TestFailure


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
        self._extra_keys()
        # On a loaded machine a key's release can come late enough for the
        # server to repeat the key; the tests press keys, they never hold them.
        self.xlib.auto_repeat_off()

    def _extra_keys(self):
        # Keys for text outside ASCII: é (in code page 437) and € on the
        # key left of Z on ISO keyboards; Cyrillic я and ñ on the grave key.
        self.xlib.map_keys(94, ["eacute", "EuroSign"])
        self.xlib.map_keys(49, ["Cyrillic_ya", "ntilde"])

    def set_layout(self, layout):
        """The keyboard layout, as setxkbmap sets it ("fr", "de"); "us" is
        the server's own again, with its extra keys. A program started after
        this types as the layout has it."""
        result = subprocess.run(["setxkbmap", "-display", self.display, layout],
                                capture_output=True, text=True)
        if result.returncode != 0:
            raise TestFailure(f"setxkbmap {layout}: {result.stderr.strip()}")
        if layout == "us":
            self._extra_keys()

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(5)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
