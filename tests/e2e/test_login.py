"""Logging in to the demo: the working page takes over the main window, its
navigations carry the DOA stamp, and its title announces messages."""

import datetime
import re

MAIN_TITLE = "OA"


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
