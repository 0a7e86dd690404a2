"""Logging in to the demo: the working page takes over the main window, its
navigations carry the DOA stamp, its title announces messages, and logging in
again from the tray brings the login page in front."""

import datetime
import re

from harness import wait_until
from test_settings import RELOGIN, tray_item

MAIN_TITLE = "OA"
LOGIN_BACKGROUND = bytes.fromhex("f3f8ee")  # demo.css: body.login


def log_in(demo, client_folder, start_client):
    """Starts the client on a login page that logs in by itself as alice;
    returns the client and its main window once the working page has loaded."""
    client_folder.write_ini(title="演示公司", url=demo.url("/Admin/Login.aspx?act=login&user=alice"))
    loads = len(demo.loaded())
    client = start_client(client_folder)
    wid = client.wait_window()
    demo.wait_loaded("/Admin/Main.aspx", after=loads)
    return client, wid


def assert_stamped(request):
    doa = request["query"].get("DOA", [""])
    assert len(doa) == 1 and re.fullmatch(r"\d{14}", doa[0]), request
    stamp = datetime.datetime.strptime(doa[0], "%Y%m%d%H%M%S")
    assert abs((datetime.datetime.now() - stamp).total_seconds()) < 120, request


def test_working_page_opens_inside_the_main_window_with_stamped_navigations(desktop, demo,
                                                                            client_folder,
                                                                            start_client):
    client, wid = log_in(demo, client_folder, start_client)

    client.wait_caption(wid, MAIN_TITLE)
    # The login page closed itself in the hidden browser: the client stays,
    # and no pop-up window was opened for the working page.
    assert client.running()
    assert client.windows() == [wid]

    main = demo.requests("/Admin/Main.aspx")[-1]
    assert main["query"]["user"] == ["alice"]
    assert_stamped(main)
    assert_stamped(demo.requests("/Admin/Im.aspx")[-1])  # frames are navigations too
    assert "DOA" not in demo.requests("/Admin/Login.aspx")[-1]["query"]


def test_message_title_reaches_the_caption_and_goes_away(desktop, demo, client_folder, start_client):
    client, wid = log_in(demo, client_folder, start_client)
    client.wait_caption(wid, MAIN_TITLE)
    try:
        demo.notify(True)
        client.wait_caption(wid, MAIN_TITLE + " - 来消息了")
    finally:
        demo.notify(False)
    client.wait_caption(wid, MAIN_TITLE)


def shown_at(desktop, x, y):
    """The screen's pixel at (x, y) as the user sees it: three bytes, RGB."""
    return desktop._run(["import", "-window", "root", "-crop", "1x1+%d+%d" % (x, y), "-depth", "8", "rgb:-"],
                        binary=True)


def test_relogin_from_the_tray_shows_the_login_page_in_front_of_the_working_page(desktop, demo, client_folder,
                                                                                  start_client):
    client_folder.write_ini(title="演示公司", url=demo.url("/Admin/Login.aspx"))
    loads = len(demo.loaded())
    client = start_client(client_folder)
    wid = client.wait_window()
    demo.wait_loaded("/Admin/Login.aspx", after=loads)
    desktop.activate(wid)
    desktop.key("Return")  # the user name field has the caret: the form logs in
    demo.wait_loaded("/Admin/Main.aspx", after=loads)
    client.wait_caption(wid, MAIN_TITLE)
    x, y, w, h = desktop.geometry(wid)
    middle = (x + w // 2, y + h // 2)
    wait_until(lambda: shown_at(desktop, *middle) not in (b"", LOGIN_BACKGROUND), 10, what="the working page")

    loads = len(demo.loaded())
    tray_item(desktop, RELOGIN)
    demo.wait_loaded("/Admin/Login.aspx", after=loads)
    wait_until(lambda: shown_at(desktop, *middle) == LOGIN_BACKGROUND, 10, what="the login page on the screen")
    assert client.windows() == [wid]
