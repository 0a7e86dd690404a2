"""The capture's additions in the real client: a click on another program's
window selects exactly that window, the arrow keys move a selection and Enter
hands it over, "C" copies the colour under the pointer, and on a desktop of two
monitors side by side the capture covers both and a selection across the seam
copies the pixels of both."""

import os
import subprocess

import pytest

from harness import Client, Desktop, stop_process_group, wait_until
from test_capture import captures, open_by_hot_key, png_pixels, root_pixels, settled_pixels, start, wait_closed
from test_handover import VIEW, jpeg_rgb, mean_difference, select, start_on_messenger, temp_pictures


@pytest.fixture
def run_program(desktop):
    """Starts another program on a desktop; all are stopped at the end."""
    procs = []

    def run(argv, on=None):
        env = (on or desktop).env
        proc = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, start_new_session=True)
        procs.append(proc)
        return proc
    yield run
    for proc in procs:
        stop_process_group(proc)


def test_a_click_on_another_programs_window_selects_exactly_that_window(
        desktop, client_folder, start_client, run_program):
    client, _ = start(desktop, client_folder, start_client)
    run_program(["xmessage", "-geometry", "+420+260", "-name", "qarn-snap",
                 "A window to capture, with its frame and title bar."])
    wid = wait_until(lambda: desktop.search("--classname", "^qarn-snap$"), 10, what="the xmessage window")[0]
    desktop.activate(wid)
    # Managed: the window manager has framed it.
    x, y, width, height = wait_until(
        lambda: (lambda f: f if f != desktop.geometry(wid) else None)(desktop.frame(wid)), 10,
        what="the xmessage frame")
    before = settled_pixels(desktop.display, x, y, width, height)
    desktop.set_clipboard_text("before")

    open_by_hot_key(desktop, client)
    inside_x, inside_y, inside_w, inside_h = desktop.geometry(wid)
    desktop.move_pointer(inside_x + inside_w // 3, inside_y + inside_h // 3)
    desktop.xdotool("click", 1)
    desktop.key("ctrl+c")
    wait_closed(desktop, client)

    copied = png_pixels(wait_until(desktop.clipboard_image, 5, what="a picture on the clipboard"))
    assert (len(copied[0]), len(copied)) == (width, height)
    assert copied == before
    assert client.running()
    assert temp_pictures(client_folder) == [], "Ctrl+C hands nothing over"


def test_arrow_keys_move_the_selection_and_enter_hands_it_over(desktop, demo, client_folder, start_client):
    client, main = start_on_messenger(desktop, demo, client_folder, start_client)
    x, y, _, _ = desktop.geometry(main)
    left, top, right, bottom = x + 40, y + 60, x + 300, y + 200
    # Three to the right, ten down (Shift), one wider (Ctrl).
    moved = (left + 3, top + 10, right - left + 1, bottom - top)
    before = settled_pixels(desktop.display, *moved)
    desktop.set_clipboard_text("before")

    open_by_hot_key(desktop, client)
    select(desktop, (left, top, right, bottom))
    desktop.key("Right", "Right", "Right", "shift+Down", "ctrl+Right")
    desktop.key("Return")
    wait_closed(desktop, client)

    report = wait_until(demo.im_reports, 20, what="the messenger to receive the picture")[-1]
    assert (report["width"], report["height"]) == moved[2:]
    files = temp_pictures(client_folder)
    assert len(files) == 1, files
    assert mean_difference(jpeg_rgb(os.path.join(client_folder.tmp, files[0]), *moved[2:]), before) < 4
    name = files[0][:-4] + ".jpg"
    wait_until(lambda: desktop.clipboard_text() == VIEW + name, 20, what="the view link on the clipboard")
    assert name in demo.uploads()


def test_c_copies_the_colour_under_the_pointer_and_the_capture_goes_on(desktop, client_folder, start_client):
    client, main = start(desktop, client_folder, start_client)
    x, y, _, _ = desktop.geometry(main)
    points = [(x + 30, y + 8), (x + 5, y + 40)]
    colours = [settled_pixels(desktop.display, px, py, 1, 1)[0][0] for px, py in points]
    desktop.set_clipboard_text("before")

    wid, _ = open_by_hot_key(desktop, client)
    for (px, py), (r, g, b) in zip(points, colours):
        desktop.move_pointer(px, py)
        desktop.key("c")
        expected = "#%02X%02X%02X" % (r, g, b)
        wait_until(lambda: desktop.clipboard_text() == expected, 5, what="%s on the clipboard" % expected)
        assert captures(desktop, client) == [wid]
    desktop.key("Escape")
    wait_closed(desktop, client)


# Two monitors of different sizes side by side, tops aligned: under the right
# one, a part of the desktop that no monitor shows.
LEFT = (0, 0, 1280, 1024)
RIGHT = (1280, 0, 1024, 768)


@pytest.fixture
def two_monitors(tmp_path):
    d = Desktop(str(tmp_path / "two-monitors"), size="2304x1024x24")
    try:
        d.start()
        d.set_monitors([LEFT, RIGHT])
        yield d
    finally:
        d.stop()


def test_on_two_monitors_the_capture_covers_both_and_a_selection_across_the_seam_copies_both(
        two_monitors, client_folder, run_program):
    d = two_monitors
    client = Client(client_folder, d)
    try:
        main = client.wait_window("QARN")
        d.wait_tray_icon()
        # A window on each side of the seam, so that each monitor shows
        # something of its own there.
        run_program(["xmessage", "-geometry", "+1100+300", "-name", "qarn-left", "left of the seam " * 3], on=d)
        run_program(["xmessage", "-geometry", "+1300+320", "-name", "qarn-right", "right of the seam " * 3], on=d)
        for name in ("qarn-left", "qarn-right"):
            wait_until(lambda: d.search("--classname", "^%s$" % name), 10, what=name)
        d.xdotool("windowmove", "--sync", main, 1000, 100)
        left, top, right, bottom = 1180, 280, 1420, 400
        before = settled_pixels(d.display, left, top, right - left, bottom - top)

        wid, _ = open_by_hot_key(d, client)
        assert d.geometry(wid) == (0, 0, 2304, 1024), "the capture covers every monitor"
        d.drag(left, top, right, bottom)
        d.key("ctrl+c")
        wait_closed(d, client)
        copied = png_pixels(wait_until(d.clipboard_image, 5, what="a picture on the clipboard"))
        assert (len(copied[0]), len(copied)) == (right - left, bottom - top)
        assert copied == before

        # Near the right monitor's bottom (768) the toolbar stands inside the
        # selection, although the desktop goes on below it.
        inside = (1570, 722, 220, 22)   # the toolbar's place inside the frame
        under = (1570, 756, 220, 22)    # where it would stand with room below
        frozen = {area: settled_pixels(d.display, *area) for area in (inside, under)}
        open_by_hot_key(d, client)
        d.drag(1500, 600, 1800, 750)
        wait_until(lambda: root_pixels(d.display, *inside) != frozen[inside], 5,
                   what="the toolbar inside the selection")
        assert root_pixels(d.display, *under) == frozen[under], "nothing under the selection"
        d.key("Escape")
        wait_closed(d, client)
        assert client.running()
    finally:
        client.stop()
