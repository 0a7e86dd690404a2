"""Start-up of the real client: the settings file, the window caption, the tray
icon and the one-shot switch to the full-screen working layout."""

import pytest

from harness import holds_for, wait_equal, wait_until

PLACEHOLDER = "about:请先设置服务器地址!"
# Where "选项" sits in the menu bar, inside the main window.
OPTIONS_MENU = (18, 10)
LOGIN_TITLE = "OA登录"


def working_layout(desktop, wid):
    """Maximized over the whole screen width."""
    _, _, width, _ = desktop.geometry(wid)
    return desktop.is_maximized(wid) and width >= desktop.screen_size()[0] - 4


def menu_bar_opens(desktop, wid, timeout):
    """Clicks where "选项" is and tells whether a menu dropped down (closing it again)."""
    popup = desktop.popup_after_click(wid, *OPTIONS_MENU, timeout=timeout)
    if popup:
        desktop.key("Escape")
        wait_until(lambda: popup not in desktop.search("--class", ".*"), 5, what="the menu to close")
    return popup is not None


def test_first_start_without_settings_file_writes_defaults(desktop, client_folder, start_client):
    client = start_client(client_folder)

    wid = client.wait_window("QARN")
    expected = ("[QARN]\r\nTITLE=QARN\r\nURL=" + PLACEHOLDER + "\r\n").encode("gbk")
    wait_equal(client_folder.ini_bytes, expected, 10, what="QARN.ini")
    assert desktop.wait_tray_icon()
    assert menu_bar_opens(desktop, wid, timeout=5), "the menu bar should offer 选项"
    assert not working_layout(desktop, wid)


def test_login_page_switches_to_full_screen_working_layout(desktop, demo, client_folder, start_client):
    url = demo.url("/Admin/Login.aspx")
    client_folder.write_ini(title="演示公司", url=url)
    stored = client_folder.ini_bytes()
    client = start_client(client_folder)

    wid = client.wait_window()
    demo.wait_loaded("/Admin/Login.aspx")
    wait_until(lambda: working_layout(desktop, wid), 15, what="the maximized working layout")
    assert not menu_bar_opens(desktop, wid, timeout=1.5), "the menu bar should be gone"
    assert client_folder.ini_bytes() == stored
    # Opened exactly as stored: nothing appended to the address.
    assert [r["query"] for r in demo.requests("/Admin/Login.aspx")] == [{}]
    client.wait_caption(wid, LOGIN_TITLE)  # the caption follows the page's title


@pytest.mark.parametrize("entry", ["http://127.0.0.1:{port}/", "http://127.0.0.1:{port}",
                                   "HTTP://127.0.0.1:{port}/"])
def test_configured_entry_page_keeps_layout_until_login_page(desktop, demo, client_folder,
                                                             start_client, entry):
    client_folder.write_ini(title="演示公司", url=entry.format(port=demo.http_port))
    loads = len(demo.loaded())
    client = start_client(client_folder)

    wid = client.wait_window()
    demo.wait_loaded("/", after=loads)
    # The configured address itself (any letter case, with or without the
    # final "/") is not a page of the system yet: nothing may change.
    holds_for(lambda: not working_layout(desktop, wid), 1.5, what="the unconfigured layout")
    assert menu_bar_opens(desktop, wid, timeout=5)

    # The entry page is one big link to the login page.
    _, _, width, height = desktop.geometry(wid)
    desktop.click_in(wid, width // 2, height // 2)
    demo.wait_loaded("/Admin/Login.aspx", after=loads)
    wait_until(lambda: working_layout(desktop, wid), 15, what="the maximized working layout")
