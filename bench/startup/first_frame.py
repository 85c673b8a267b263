#!/usr/bin/env python3
"""From starting a program in a window to the first frame of its revealed
picture: each program is started RUNS times on a virtual display (xvfb-run),
with sound and muted, and the window is watched until it shows the picture
(at least eight colours; until the palette is revealed it shows one). Prints
the median and the spread of each. Builds nothing.

    first_frame.py STAGE [RUNS]

STAGE  a folder holding the built hotcmd and pixsmith with EGAVGA.BGI and
       their backdrops, e.g. build-test/stage
RUNS   starts per program and sound setting (default 10)
"""
import ctypes
import ctypes.util
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

PROGRAMS = ("hotcmd", "pixsmith")
REVEALED_COLOURS = 8
GIVE_UP_S = 10.0


def data_files(stage):
    """The data files of a stage folder, as the build listed them there."""
    with open(os.path.join(stage, "data_files.txt"), encoding="ascii") as f:
        return f.read().split()


class XImage(ctypes.Structure):
    _fields_ = [
        ("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int), ("format", ctypes.c_int),
        ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
        ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
        ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int),
    ]


class WindowAttributes(ctypes.Structure):
    _fields_ = [
        ("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
        ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
        ("root", ctypes.c_ulong), ("class_", ctypes.c_int), ("bit_gravity", ctypes.c_int),
        ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
        ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
        ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int), ("pad", ctypes.c_long * 16),
    ]


class Display:
    """The virtual display, read through Xlib without extra packages."""

    def __init__(self):
        x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                 ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                                 ctypes.POINTER(ctypes.c_uint)]
        x.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_char_p)]
        x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(WindowAttributes)]
        x.XGetImage.restype = ctypes.POINTER(XImage)
        x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x.XFree.argtypes = [ctypes.c_void_p]
        x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.XSetErrorHandler.argtypes = [ctypes.c_void_p]
        self.x = x
        self.display = x.XOpenDisplay(None)
        if not self.display:
            sys.exit("first_frame: cannot open the display")
        # A window that goes away between two calls is no reason to stop.
        self._ignore = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)
        x.XSetErrorHandler(self._ignore)
        self.root = x.XDefaultRootWindow(self.display)

    def window_named(self, name):
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        if not self.x.XQueryTree(self.display, self.root, ctypes.byref(root), ctypes.byref(parent),
                                 ctypes.byref(children), ctypes.byref(count)):
            return None
        found = None
        for i in range(count.value):
            title = ctypes.c_char_p()
            if self.x.XFetchName(self.display, children[i], ctypes.byref(title)) and title.value:
                if title.value.decode(errors="replace") == name:
                    found = children[i]
                self.x.XFree(ctypes.cast(title, ctypes.c_void_p))
            if found:
                break
        if children:
            self.x.XFree(children)
        return found

    def colours(self, window):
        """How many colours the mapped window shows (sampled), or 0."""
        attributes = WindowAttributes()
        if not self.x.XGetWindowAttributes(self.display, window, ctypes.byref(attributes)):
            return 0
        if attributes.map_state != 2 or attributes.width <= 0 or attributes.height <= 0:  # IsViewable
            return 0
        image = self.x.XGetImage(self.display, window, 0, 0, attributes.width, attributes.height,
                                 0xFFFFFFFF, 2)  # AllPlanes, ZPixmap
        if not image:
            return 0
        img = image.contents
        seen = set()
        if img.bits_per_pixel == 32 and img.data:
            data = ctypes.string_at(img.data, img.bytes_per_line * img.height)
            words = memoryview(data).cast("I")
            seen = set(words[::7])  # every seventh pixel: a picture's colours cover large areas
        self.x.XFree(img.data)
        self.x.XFree(image)
        return len(seen)


def first_frame_ms(display, program, stage, work, muted):
    env = dict(os.environ, MEROK_SCALE="1", MEROK_ASPECT="off")
    env.pop("MEROK_MUTE", None)
    if muted:
        env["MEROK_MUTE"] = "1"
    title = program
    start = time.monotonic()
    process = subprocess.Popen([os.path.join(stage, program)], cwd=work, env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        while time.monotonic() - start < GIVE_UP_S:
            if process.poll() is not None:
                sys.exit(f"first_frame: {program} ended with {process.returncode} before it showed its picture")
            # Looked up every time: SDL may make the window again for its renderer.
            window = display.window_named(title)
            if window and display.colours(window) >= REVEALED_COLOURS:
                return (time.monotonic() - start) * 1000
            time.sleep(0.0005)
        sys.exit(f"first_frame: {program} showed no picture within {GIVE_UP_S:.0f} s")
    finally:
        process.terminate()
        process.wait()


def measure(stage, runs):
    display = Display()
    with tempfile.TemporaryDirectory() as work:
        for name in data_files(stage):
            shutil.copy(os.path.join(stage, name), work)
        print(f"start to first frame of the revealed picture, median of {runs} (min..max), ms", flush=True)
        for program in PROGRAMS:
            for muted in (False, True):
                times = [first_frame_ms(display, program, stage, work, muted) for _ in range(runs)]
                label = f"{program} ({'muted' if muted else 'with sound'})"
                print(f"{label:24} {statistics.median(times):7.1f}   ({min(times):.1f}..{max(times):.1f})", flush=True)


def main():
    if len(sys.argv) not in (2, 3) or not sys.argv[-1].isdigit() and len(sys.argv) == 3:
        sys.exit(__doc__)
    stage = os.path.realpath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) == 3 else 10
    for name in PROGRAMS + ("EGAVGA.BGI",):
        if not os.path.exists(os.path.join(stage, name)):
            sys.exit(f"first_frame: no {name} in {stage}")
    if os.environ.get("FIRST_FRAME_INSIDE"):
        measure(stage, runs)
        return
    if not shutil.which("xvfb-run"):
        sys.exit("first_frame: xvfb-run is missing (apt-get install xvfb)")
    command = ["xvfb-run", "-a", "-s", "-screen 0 1024x768x24", sys.executable, os.path.realpath(__file__)]
    sys.exit(subprocess.run(command + sys.argv[1:], env=dict(os.environ, FIRST_FRAME_INSIDE="1")).returncode)


if __name__ == "__main__":
    main()
