"""The settings dialog, the tray menu's items and the autostart entry, driven
through the real client's tray menu on a private desktop."""

import os
import shutil
import subprocess
import time

import pytest

from harness import ClientFolder, holds_for, wait_until

# Tray menu items reached with Down from a freshly opened menu (separators are skipped).
SHOW, HIDE, RELOGIN, AUTORUN, SETUP = 1, 2, 3, 4, 5


def middle(left, top, width, height):
    """The middle, in pixels, of a control placed in twips."""
    return (left + width // 2) // 15, (top + height // 2) // 15


TITLE_FIELD = middle(1800, 600, 6015, 375)
URL_FIELD = middle(1800, 1080, 6015, 375)
SAVE_BUTTON = middle(5520, 2160, 1095, 375)


def tray_item(desktop, downs):
    """Opens the tray menu and picks an item by keys ("Up" picks the last, 退出)."""
    # `mousemove --sync` waits for a movement, so the pointer must not already
    # be on the icon from the previous right-click.
    desktop.xdotool("mousemove", 0, 0)
    desktop.tray_menu()
    keys = ["Up"] if downs == "last" else ["Down"] * downs
    desktop.key(*keys, "Return")


def open_settings(desktop, client):
    tray_item(desktop, SETUP)
    wid = client.wait_window("设置")
    desktop.activate(wid)
    return wid


def field_text(desktop):
    """The focused text field's whole content, read through the clipboard (an
    empty field copies nothing, which reads as "")."""
    sentinel = "(nothing copied %f)" % time.monotonic()  # a fresh one: xclip takes over late
    desktop.set_clipboard_text(sentinel)
    desktop.key("ctrl+a", "ctrl+c")
    try:
        return wait_until(lambda: desktop.clipboard_text() not in (sentinel, None) and desktop.clipboard_text(),
                          2, what="the field's text on the clipboard")
    except AssertionError:
        return ""


def ini_value(folder, key):
    """A key's value in the client's settings file (names match without regard to case)."""
    for line in (folder.read_ini() or "").split("\r\n"):
        name, eq, value = line.partition("=")
        if eq and name.strip().upper() == key.upper():
            return value
    return None


def settings_gone(desktop, client):
    wait_until(lambda: not desktop.windows_named("设置", pid=client.pid), 5,
               what="the settings dialog to hide")


def test_settings_from_the_tray_menu_open_the_typed_address_and_store_it(desktop, demo, client_folder,
                                                                          start_client):
    client = start_client(client_folder)
    client.wait_window("QARN")
    desktop.wait_tray_icon()

    open_settings(desktop, client)
    # The title field has the focus; the address field offers "http://" in place of the placeholder.
    assert field_text(desktop) == "QARN"
    desktop.type_text("Demo Co")
    desktop.key("Tab")
    assert field_text(desktop) == "http://"
    loads = len(demo.loaded())
    desktop.type_text("127.0.0.1:%d/" % demo.http_port)  # replaces the selection, no scheme
    desktop.key("Return")

    demo.wait_loaded("/", after=loads)
    settings_gone(desktop, client)
    assert ini_value(client_folder, "URL") == "http://127.0.0.1:%d/" % demo.http_port
    assert ini_value(client_folder, "Title") == "Demo Co"


@pytest.mark.parametrize("title, path", [("", "/a b c"), ("T", None)],
                         ids=["empty title, blanks", "2000 characters"])
def test_awkward_input_is_saved_by_the_save_button_and_reopens(desktop, demo, client_folder, start_client,
                                                               title, path):
    base = "http://127.0.0.1:%d" % demo.http_port
    address = base + (path or "/" + "x" * (2000 - len(base) - 1))
    client = start_client(client_folder)
    client.wait_window("QARN")
    desktop.wait_tray_icon()

    dialog = open_settings(desktop, client)
    desktop.key("ctrl+a", "BackSpace")
    if title:
        desktop.type_text(title)
    desktop.key("Tab")
    desktop.set_clipboard_text(address)
    desktop.key("ctrl+a", "ctrl+v")
    desktop.click_in(dialog, *SAVE_BUTTON)

    settings_gone(desktop, client)
    assert ini_value(client_folder, "URL") == address
    assert ini_value(client_folder, "Title") == title
    # Reopened: the live fields still hold what was saved, and the client lives on.
    dialog = open_settings(desktop, client)
    desktop.click_in(dialog, *TITLE_FIELD)
    assert field_text(desktop) == title
    desktop.click_in(dialog, *URL_FIELD)
    assert field_text(desktop) == address
    client.check_alive()


def test_exit_no_keeps_everything_yes_removes_the_icon_and_ends_half_a_second_later(desktop, client_folder,
                                                                                   start_client):
    client = start_client(client_folder)
    client.wait_window("QARN")
    desktop.wait_tray_icon()

    tray_item(desktop, "last")
    box = client.wait_window("QARN平台")
    desktop.activate(box)
    desktop.key("Escape")  # No
    holds_for(lambda: client.running() and client.windows(), 1.0, what="the client running with its window")
    assert desktop.wait_tray_icon(timeout=5)

    tray_item(desktop, "last")
    box = client.wait_window("QARN平台")
    desktop.activate(box)
    pressed = time.monotonic()
    desktop.key("Return")  # Yes, the default button
    wait_until(lambda: desktop.tray_icon() is None, 2, what="the tray icon to go")
    assert client.running(), "the tray icon goes first, the process half a second later"
    assert client.wait_exit(5) == 0
    ended = time.monotonic() - pressed
    assert 0.45 <= ended <= 2.5, ended


def test_hide_keeps_the_tray_icon_and_show_brings_the_window_back_full_screen(desktop, client_folder,
                                                                             start_client):
    client = start_client(client_folder)
    wid = client.wait_window("QARN")
    desktop.wait_tray_icon()

    tray_item(desktop, HIDE)
    wait_until(lambda: not client.windows(), 5, what="the main window to hide")
    assert desktop.tray_icon()

    tray_item(desktop, SHOW)
    wait_until(lambda: client.windows() == [wid] and desktop.is_maximized(wid), 5,
               what="the main window shown maximized")


def test_autorun_entry_starts_the_program_from_a_folder_with_blanks(desktop, client_folder, start_client,
                                                                    tmp_path):
    folder = ClientFolder(str(tmp_path / "my apps $x"))
    client = start_client(folder)
    client.wait_window("QARN")
    desktop.wait_tray_icon()
    entry = os.path.join(folder.home, ".config", "autostart", "QARN.desktop")

    tray_item(desktop, AUTORUN)
    wait_until(lambda: os.path.exists(entry), 5, what="the autostart entry")
    wait_until(lambda: ini_value(folder, "AUTORUN") == "-1", 5, what="AUTORUN=-1")

    if shutil.which("gio"):
        # A launcher reads the entry: the copy it starts is this folder's program,
        # which finds the first one running and says so.
        subprocess.run(["gio", "launch", entry], env=folder.env(desktop.display), check=True, timeout=10,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        pid_of = lambda w: int(desktop.xdotool("getwindowpid", w).strip())
        notice = wait_until(lambda: [w for w in desktop.windows_named("QARN平台") if pid_of(w) != client.pid],
                            20, what="the second copy's notice")[0]
        second = pid_of(notice)
        assert os.readlink("/proc/%d/exe" % second) == folder.exe
        desktop.activate(notice)
        desktop.key("Return")
        wait_until(lambda: not os.path.exists("/proc/%d" % second), 10, what="the second copy to end")

    tray_item(desktop, AUTORUN)
    wait_until(lambda: not os.path.exists(entry), 5, what="the autostart entry to go")
    wait_until(lambda: ini_value(folder, "AUTORUN") == " 0", 5, what="AUTORUN= 0")
    client.check_alive()


def test_menu_closed_with_esc_opens_again_on_a_quick_right_click(desktop, client_folder, start_client):
    # The second right click usually lands within the double-click time.
    start_client(client_folder).wait_window("QARN")
    desktop.xdotool("mousemove", 0, 0)
    shown = lambda: set(desktop.search("--class", "^qarn$"))
    before = shown()
    desktop.tray_menu()
    desktop.key("Escape")
    wait_until(lambda: shown() == before, 5, what="the menu to close")
    desktop.xdotool("click", 3)  # the pointer is still on the icon
    wait_until(lambda: shown() - before, 5, what="the menu to open again")
