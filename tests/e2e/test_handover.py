"""The capture's exits in the real client against the demo web system: a drag
and a double click (or "复制退出") hand the picture to the page's messenger,
upload it by FTP and leave its view link on the clipboard; a failed upload
keeps the picture and says why; "保存" writes the file chosen in the dialog."""

import ctypes
import hashlib
import os
import subprocess

import pytest

from conftest import build_ftp_port
from harness import Demo, holds_for, wait_until
from test_capture import captures, open_by_hot_key, png_pixels, settled_pixels, wait_closed

VIEW = "/Admin/Mail/viewfile.aspx?f=/Files/uploadfile/temppic/"
TOOLBAR_WIDTH = 3620 / 15
# Toolbar buttons: left edge in twips inside the toolbar; 16 px square, 5 px from its top.
COPY_EXIT, SAVE = 3270, 2440


@pytest.fixture
def make_demo(tmp_path):
    """Starts a demo web system; ftp=False leaves the client's FTP port closed."""
    demos = []

    def make(ftp=True, password=None):
        d = Demo(str(tmp_path / ("demo%d" % len(demos))), http_port=0,
                 ftp_port=build_ftp_port() if ftp else 0, ftp_password=password)
        demos.append(d)
        return d.start()
    yield make
    for d in demos:
        d.stop()


def start_on_messenger(desktop, demo, client_folder, start_client):
    """The client showing the demo's working page, its messenger loaded."""
    before = len(demo.loaded())
    client_folder.write_ini(title="演示", url=demo.url("/Admin/Main.aspx"))
    client = start_client(client_folder)
    main = client.wait_window(timeout=30)
    # The page's load event waits for its messenger frame.
    demo.wait_loaded("/Admin/Main.aspx", timeout=30, after=before)
    desktop.wait_tray_icon()
    desktop.activate(main)
    return client, main


def toolbar_button(selection, twips):
    """Screen centre of a toolbar button under a selection (left, top, right, bottom)."""
    _, _, right, bottom = selection
    left = round(right - TOOLBAR_WIDTH)
    return left + round(twips / 15) + 8, bottom + 4 + 5 + 8


def select(desktop, selection):
    left, top, right, bottom = selection
    desktop.drag(left, top, right, bottom)
    desktop.move_pointer((left + right) // 2, (top + bottom) // 2)


def double_click(desktop):
    desktop.xdotool("click", "--repeat", 2, "--delay", 60, 1)


def jpeg_rgb(path, width, height):
    raw = subprocess.run(["/usr/bin/convert", path, "-depth", "8", "rgb:-"], capture_output=True,
                         check=True, timeout=30).stdout
    assert len(raw) == width * height * 3
    return [[tuple(raw[(r * width + c) * 3:(r * width + c) * 3 + 3]) for c in range(width)]
            for r in range(height)]


def mean_difference(a, b):
    total = count = 0
    for row_a, row_b in zip(a, b):
        for pa, pb in zip(row_a, row_b):
            total += sum(abs(x - y) for x, y in zip(pa, pb))
            count += 3
    return total / count


def temp_pictures(client_folder):
    return sorted(f for f in os.listdir(client_folder.tmp) if f.endswith(".JPG"))


@pytest.mark.parametrize("how", ["double click", "复制退出"])
def test_the_selection_reaches_the_messenger_the_ftp_server_and_the_clipboard(
        desktop, make_demo, client_folder, start_client, how):
    demo = make_demo()
    client, main = start_on_messenger(desktop, demo, client_folder, start_client)
    x, y, _, _ = desktop.geometry(main)
    selection = (x + 40, y + 60, x + 300, y + 200)
    left, top, right, bottom = selection
    before = settled_pixels(desktop.display, left, top, right - left, bottom - top)
    desktop.set_clipboard_text("before")

    open_by_hot_key(desktop, client)
    select(desktop, selection)
    if how == "double click":
        double_click(desktop)
    else:
        desktop.click(*toolbar_button(selection, COPY_EXIT))
    wait_closed(desktop, client)

    report = wait_until(demo.im_reports, 20, what="the messenger to receive the picture")[0]
    files = temp_pictures(client_folder)
    assert len(files) == 1, files
    path = os.path.join(client_folder.tmp, files[0])
    assert report["path"] == path
    with open(path, "rb") as f:
        jpeg = f.read()
    assert report["valid_base64"] and report["sha256"] == hashlib.sha256(jpeg).hexdigest()
    assert (report["width"], report["height"]) == (right - left, bottom - top)
    assert mean_difference(jpeg_rgb(path, right - left, bottom - top), before) < 4

    name = files[0][:-4] + ".jpg"
    link = wait_until(lambda: desktop.clipboard_text() if (desktop.clipboard_text() or "").startswith(VIEW) else None,
                      20, what="the view link on the clipboard")
    assert link == VIEW + name
    with open(demo.upload_path(name), "rb") as f:
        assert f.read() == jpeg
    status, _, body = demo.get(link)
    assert status == 200 and body == jpeg
    assert client.running()
    assert desktop.is_maximized(main)


@pytest.mark.parametrize("ftp,password,reason", [
    (False, None, "无法连接 FTP 服务器"),
    (True, "not-the-clients", "拒绝了登录"),
])
def test_a_failed_upload_keeps_the_picture_and_says_why(
        desktop, make_demo, client_folder, start_client, ftp, password, reason):
    demo = make_demo(ftp=ftp, password=password)
    client, main = start_on_messenger(desktop, demo, client_folder, start_client)
    x, y, _, _ = desktop.geometry(main)
    selection = (x + 40, y + 60, x + 200, y + 160)
    left, top, right, bottom = selection
    before = settled_pixels(desktop.display, left, top, right - left, bottom - top)

    open_by_hot_key(desktop, client)
    select(desktop, selection)
    double_click(desktop)
    wait_closed(desktop, client)

    wait_until(lambda: "tray message:" in client.log() and reason in client.log(), 30,
               what="a tray message saying %r" % reason)
    assert png_pixels(wait_until(desktop.clipboard_image, 5, what="the picture")) == before
    holds_for(lambda: desktop.clipboard_text() is None, 1.0, what="no link on the clipboard")
    # Nothing hangs: the messenger got the picture and a new capture opens.
    wait_until(demo.im_reports, 20, what="the messenger to receive the picture")
    open_by_hot_key(desktop, client)
    desktop.key("Escape")
    wait_closed(desktop, client)


def stacking(display):
    """The root window's children, bottom first, and each window's such ancestor."""
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                               ctypes.POINTER(ctypes.c_ulong),
                               ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)), ctypes.POINTER(ctypes.c_uint)]
    x11.XFree.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    dpy = x11.XOpenDisplay(display.encode())

    def query(w):
        root, parent, n = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_uint()
        kids = ctypes.POINTER(ctypes.c_ulong)()
        x11.XQueryTree(dpy, w, ctypes.byref(root), ctypes.byref(parent), ctypes.byref(kids), ctypes.byref(n))
        listed = [kids[i] for i in range(n.value)]
        if kids:
            x11.XFree(kids)
        return root.value, parent.value, listed
    try:
        order = query(x11.XDefaultRootWindow(dpy))[2]

        def top(w):
            root, parent, _ = query(w)
            return w if parent in (root, 0) else top(parent)
        return order, top
    finally:
        pass  # the display stays open for top(); closed with the process


def save_through_dialog(desktop, client, selection, answer):
    """Clicks "保存" under a fresh selection and answers the dialog with keys."""
    open_by_hot_key(desktop, client)
    capture = captures(desktop, client)[0]
    select(desktop, selection)
    desktop.click(*toolbar_button(selection, SAVE))
    dialog = client.wait_window("保存为")

    # The dialog shows above the capture, not hidden under the frozen screen.
    def dialog_on_top():
        order, top = stacking(desktop.display)
        return order.index(top(dialog)) > order.index(top(capture))
    wait_until(dialog_on_top, 5, what="the dialog above the capture")
    desktop.activate(dialog)
    answer()
    wait_closed(desktop, client)


@pytest.mark.parametrize("typed,saved,magic", [
    ("shot", "shot.JPG", b"\xff\xd8\xff"),
    ("a.b.png", "a.b.png", b"\x89PNG"),
])
def test_save_writes_the_typed_name_in_the_program_folder(
        desktop, make_demo, client_folder, start_client, typed, saved, magic):
    demo = make_demo()
    client, _ = start_on_messenger(desktop, demo, client_folder, start_client)
    save_through_dialog(desktop, client, (300, 300, 420, 380),
                        lambda: (desktop.type_text(typed), desktop.key("Return")))
    path = os.path.join(client_folder.path, saved)
    wait_until(lambda: os.path.exists(path), 10, what=saved)
    with open(path, "rb") as f:
        assert f.read().startswith(magic)
    assert desktop.clipboard_image() is None


def test_save_cancelled_or_refused_writes_nothing(desktop, make_demo, client_folder, start_client):
    demo = make_demo()
    client, _ = start_on_messenger(desktop, demo, client_folder, start_client)
    listing = sorted(os.listdir(client_folder.path))

    save_through_dialog(desktop, client, (300, 300, 420, 380), lambda: desktop.key("Escape"))
    assert png_pixels(wait_until(desktop.clipboard_image, 5, what="the picture")) is not None
    assert sorted(os.listdir(client_folder.path)) == listing

    # Not even root can make a file in /proc: the writer's box tells so.
    def refused():
        desktop.type_text("/proc/shot.jpg")
        desktop.key("Return")
        box = client.wait_window("错误")
        desktop.activate(box)
        desktop.key("Return")
    save_through_dialog(desktop, client, (300, 300, 420, 380), refused)
    assert not os.path.exists("/proc/shot.jpg")
    assert client.running()
