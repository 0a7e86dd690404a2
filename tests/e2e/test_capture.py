"""The screen capture of the real client: the Shift+Super hot key and the tray
item open it over a frozen screen, a drag selects, a double-click inside leaves
exactly the selected pixels on the clipboard, Esc ends it."""

import ctypes
import struct
import time
import zlib

from harness import holds_for, wait_until

CAPTURE = "Screenshot"
MAIN = "QARN"
# Tray menu items reached with Down from a freshly opened menu (separators are skipped).
SNAP = 6


# --- pixels of the screen and of the clipboard -------------------------------

class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


def root_pixels(display, x, y, width, height):
    """The root window's pixels in a rectangle as rows of (r, g, b)."""
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XGetImage.restype = ctypes.POINTER(XImage)
    x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                              ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    dpy = x11.XOpenDisplay(display.encode())
    assert dpy, "cannot open " + display
    try:
        img = x11.XGetImage(dpy, x11.XDefaultRootWindow(dpy), x, y, width, height,
                            ctypes.c_ulong(-1).value, 2).contents  # ZPixmap
        assert img.bits_per_pixel == 32 and img.byte_order == 0, "expected 32-bit BGRX pixels"
        raw = ctypes.string_at(img.data, img.bytes_per_line * height)
        return [[(raw[r * img.bytes_per_line + 4 * c + 2], raw[r * img.bytes_per_line + 4 * c + 1],
                  raw[r * img.bytes_per_line + 4 * c]) for c in range(width)] for r in range(height)]
    finally:
        x11.XCloseDisplay(dpy)


def png_pixels(data):
    """Rows of (r, g, b) of an 8-bit, non-interlaced RGB or RGBA PNG."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        chunk = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", chunk)
            assert depth == 8 and colour in (2, 6) and interlace == 0, (depth, colour, interlace)
        elif kind == b"IDAT":
            idat += chunk
    bpp = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * bpp
    rows, prev = [], bytearray(stride)
    for r in range(height):
        kind, line = raw[r * (stride + 1)], bytearray(raw[r * (stride + 1) + 1:(r + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[c * bpp:c * bpp + 3]) for c in range(width)])
        prev = line
    return rows


def settled_pixels(display, x, y, width, height):
    """The rectangle's pixels once they stay the same for half a second (the
    page behind them may still be drawing)."""
    last = [None]

    def unchanged():
        now = root_pixels(display, x, y, width, height)
        same, last[0] = now == last[0], now
        return same and now

    return wait_until(unchanged, 20, interval=0.5, what="the screen to settle")


# --- the capture ---------------------------------------------------------------

def captures(desktop, client):
    return desktop.windows_named(CAPTURE, pid=client.pid)


def start(desktop, client_folder, start_client):
    client = start_client(client_folder)
    main = client.wait_window(MAIN)
    desktop.wait_tray_icon()
    desktop.activate(main)
    return client, main


def open_by_hot_key(desktop, client):
    desktop.key_down("shift", "super")
    try:
        began = time.monotonic()
        wid = wait_until(lambda: captures(desktop, client), 5, what="the capture window")[0]
        opened = time.monotonic() - began
        # Held keys keep asking: the one capture only comes forward.
        holds_for(lambda: captures(desktop, client) == [wid], 0.5, what="a single capture window")
    finally:
        desktop.key_up("shift", "super")
    return wid, opened


def wait_closed(desktop, client):
    wait_until(lambda: not captures(desktop, client), 5, what="the capture to end")


def select_and_copy(desktop, left, top, right, bottom):
    """Drags a selection and double-clicks inside it."""
    desktop.drag(left, top, right, bottom)
    desktop.move_pointer((left + right) // 2, (top + bottom) // 2)
    desktop.xdotool("click", "--repeat", 2, "--delay", 60, 1)


def test_hot_key_opens_one_capture_and_a_double_click_copies_the_frozen_selection(
        desktop, client_folder, start_client):
    client, main = start(desktop, client_folder, start_client)
    x, y, _, _ = desktop.geometry(main)
    # Over the main window's menu bar and page: text, not a flat colour.
    left, top, right, bottom = x + 2, y + 2, x + 122, y + 62
    before = settled_pixels(desktop.display, left, top, right - left, bottom - top)
    desktop.set_clipboard_text("before")

    wid, opened = open_by_hot_key(desktop, client)
    assert opened < 2.0, "the hot key took %.2f s" % opened
    assert desktop.geometry(wid) == (0, 0) + desktop.screen_size()

    select_and_copy(desktop, left, top, right, bottom)
    wait_closed(desktop, client)
    png = wait_until(desktop.clipboard_image, 5, what="a picture on the clipboard")
    copied = png_pixels(png)
    assert (len(copied[0]), len(copied)) == (right - left, bottom - top)
    assert copied == before
    assert client.running()


def test_esc_ends_the_capture_and_copies_nothing(desktop, client_folder, start_client):
    client, _ = start(desktop, client_folder, start_client)
    desktop.set_clipboard_text("kept")
    open_by_hot_key(desktop, client)
    desktop.drag(300, 300, 500, 400)
    desktop.key("Escape")
    wait_closed(desktop, client)
    assert desktop.clipboard_text() == "kept"
    assert client.running()


def test_tray_item_opens_a_capture_from_a_new_grab(desktop, client_folder, start_client):
    client, main = start(desktop, client_folder, start_client)
    open_by_hot_key(desktop, client)
    desktop.key("Escape")
    wait_closed(desktop, client)

    # The screen changes after the first capture: the second one must show it.
    desktop.xdotool("windowmove", "--sync", main, 400, 300)
    desktop.activate(main)
    x, y, _, _ = desktop.geometry(main)
    left, top, right, bottom = x + 2, y + 2, x + 102, y + 52
    before = settled_pixels(desktop.display, left, top, right - left, bottom - top)

    desktop.xdotool("mousemove", 0, 0)
    desktop.tray_menu()
    desktop.key(*["Down"] * SNAP, "Return")
    wait_until(lambda: captures(desktop, client), 5, what="the capture window")
    select_and_copy(desktop, left, top, right, bottom)
    wait_closed(desktop, client)
    assert png_pixels(wait_until(desktop.clipboard_image, 5, what="a picture")) == before
