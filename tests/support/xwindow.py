#!/usr/bin/env python3
"""Small X window chores for the window checks, without extra packages:

    xwindow.py close WINDOW     asks the window to close, as a window manager's
                                close button does (WM_DELETE_WINDOW); xdotool's
                                windowclose destroys the window instead, which
                                the program sees as a broken display
    xwindow.py colours WINDOW   prints how many colours the window shows now
"""
import ctypes
import ctypes.util
import struct
import subprocess
import sys


class ClientMessage(ctypes.Structure):
    _fields_ = [
        ("type", ctypes.c_int),
        ("serial", ctypes.c_ulong),
        ("send_event", ctypes.c_int),
        ("display", ctypes.c_void_p),
        ("window", ctypes.c_ulong),
        ("message_type", ctypes.c_ulong),
        ("format", ctypes.c_int),
        ("data", ctypes.c_long * 5),
    ]


class Event(ctypes.Union):
    _fields_ = [("client", ClientMessage), ("pad", ctypes.c_long * 24)]


def close(window):
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(Event)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit("xwindow.py: cannot open the display")
    event = Event()
    event.client.type = 33  # ClientMessage
    event.client.window = window
    event.client.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.client.format = 32
    event.client.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    event.client.data[1] = 0  # CurrentTime
    sent = x11.XSendEvent(display, window, 0, 0, ctypes.byref(event))
    x11.XFlush(display)
    x11.XCloseDisplay(display)
    if not sent:
        sys.exit("xwindow.py: the message was not sent")


def colours(window):
    # xwd's dump: a header of 32-bit words (its size first, the number of
    # colour map entries at word 19, bits per pixel at word 11), the colour
    # map of 12-byte entries, then the pixels.
    dump = subprocess.run(["xwd", "-id", str(window), "-silent"], check=True, capture_output=True).stdout
    words = struct.unpack(">25I", dump[:100])
    header_size, bits_per_pixel, ncolors = words[0], words[11], words[19]
    if bits_per_pixel != 32:
        sys.exit(f"xwindow.py: {bits_per_pixel} bits per pixel, only 32 are read")
    pixels = dump[header_size + 12 * ncolors:]
    seen = {pixels[i:i + 4] for i in range(0, len(pixels) - 3, 4)}
    print(len(seen))


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("close", "colours"):
        sys.exit(__doc__)
    window = int(sys.argv[2], 0)
    (close if sys.argv[1] == "close" else colours)(window)


if __name__ == "__main__":
    main()
