"""The hosted web system in the real client: WebBrowser2 taking over, pop-up
windows and their window requests, pages closing themselves, the error page,
script errors, the focus walk on re-activation, and downloads."""

import os
import re
import subprocess
import urllib.parse

import pytest

from harness import holds_for, stop_process_group, wait_equal, wait_until

TITLE = "演示公司"
SELF_TITLE = "自身窗口"


def q(text):
    return urllib.parse.quote(text, safe="")


def away(path):
    """An address that leaves the configured page for `path` once loaded: the
    new-window rule treats pages elsewhere differently."""
    return "/popup/opener.html?act=go&url=" + q(path)


def opens(page, url, features=""):
    """`page` (a demo page with act.js) opening `url` in a new window once loaded."""
    extra = "&features=" + q(features) if features else ""
    return "%s?act=open&url=%s%s" % (page, q(url), extra)


def start_at(demo, client_folder, start_client, path):
    client_folder.write_ini(title=TITLE, url=demo.url(path))
    client = start_client(client_folder)
    return client, client.wait_window()


def stamped(request):
    doa = request["query"].get("DOA", [])
    return len(doa) == 1 and re.fullmatch(r"\d{14}", doa[0]) is not None


def frame_extents(desktop, wid):
    out = desktop._run(["xprop", "-id", str(wid), "_NET_FRAME_EXTENTS"], check=False)
    m = re.search(r"=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)", out)
    return tuple(int(g) for g in m.groups()) if m else None


def outer_size(desktop, wid):
    """The window's size with its frame, in pixels."""
    _, _, w, h = desktop.geometry(wid)
    left, right, top, bottom = wait_until(lambda: frame_extents(desktop, wid), 5, what="frame extents")
    return w + left + right, h + top + bottom


def size_hints(desktop, wid):
    out = desktop._run(["xprop", "-id", str(wid), "WM_NORMAL_HINTS"], check=False)
    find = lambda what: re.search(r"program specified %s size: (\d+) by (\d+)" % what, out)
    return [tuple(map(int, m.groups())) if m else None for m in (find("minimum"), find("maximum"))]


def test_webbrowser2_stamps_its_navigations_and_form_posts_arrive_whole(desktop, demo, client_folder,
                                                                        start_client):
    # The configured page (exactly 5 elements) opens a page that posts a form on load.
    before = len(demo.requests("/form.aspx"))
    client, wid = start_at(demo, client_folder, start_client, opens("/popup/five.html", "/browser/post.html"))

    client.wait_caption(wid, "已提交")  # the server's answer, inside the main window
    assert client.windows() == [wid], "no pop-up: WebBrowser2 took the page over"
    assert stamped(demo.requests("/browser/post.html")[-1])
    posts = [r for r in demo.requests("/form.aspx")[before:] if r["method"] == "POST"]
    assert len(posts) == 1, posts
    assert stamped(posts[0])
    assert posts[0]["form"] == {"subject": ["周报"], "body": ["本周完成了演示系统。"], "token": ["demo-token"]}
    assert "DOA" not in demo.requests("/popup/five.html")[-1]["query"], "WebBrowser1 stamps nothing"


@pytest.mark.parametrize("page, popup", [("/popup/opener.html", True), ("/popup/five.html", False)],
                         ids=["more-than-5-elements", "exactly-5-elements"])
def test_new_window_of_a_page_elsewhere(desktop, demo, client_folder, start_client, page, popup):
    client, wid = start_at(demo, client_folder, start_client, away(opens(page, "/popup/self.html")))
    if popup:
        other = client.wait_window(SELF_TITLE)
        assert other != wid
        assert sorted(client.windows()) == sorted([wid, other])
    else:
        client.wait_caption(wid, SELF_TITLE)
        assert client.windows() == [wid]


@pytest.mark.parametrize("resizable, fixed", [("no", True), ("yes", False)])
def test_popup_takes_the_asked_size_and_border(desktop, demo, client_folder, start_client, resizable, fixed):
    features = "width=400,height=300,resizable=" + resizable
    client, _ = start_at(demo, client_folder, start_client,
                         away(opens("/popup/opener.html", "/popup/self.html", features)))
    popup = client.wait_window(SELF_TITLE)
    # 400 x 300 pixels are 6000 x 4500 twips of outer window.
    wait_equal(lambda: outer_size(desktop, popup), (400, 300), what="the pop-up's outer size")
    minimum, maximum = size_hints(desktop, popup)
    if fixed:
        assert minimum is not None and minimum == maximum
    else:
        assert maximum is None or maximum != minimum


def test_popup_closing_itself_goes_away_and_the_client_stays(desktop, demo, client_folder, start_client):
    client, wid = start_at(demo, client_folder, start_client,
                           away(opens("/popup/opener.html", "/popup/self.html?act=close&delay=1500")))
    popup = client.wait_window(SELF_TITLE)
    wait_until(lambda: popup not in client.windows(), 10, what="the pop-up to close")
    assert client.windows() == [wid]
    assert client.running()


@pytest.mark.parametrize("entry", ["/popup/self.html?act=close&delay=1000",
                                   opens("/popup/five.html", "/popup/self.html?act=close&delay=1000")],
                         ids=["WebBrowser1", "WebBrowser2"])
def test_visible_page_closing_itself_ends_the_program(desktop, demo, client_folder, start_client, entry):
    client, wid = start_at(demo, client_folder, start_client, entry)
    client.wait_caption(wid, SELF_TITLE)
    assert client.wait_exit(15) == 0


def follow_link(desktop, client, wid, tabs, arrived):
    """Follows the page's `tabs`-th link with the keyboard until `arrived()`
    holds. The error page replaces the failed page a moment after its title
    showed; keys that came too early are lost, and a new try starts over."""
    for attempt in range(3):
        desktop.activate(wid)
        _, _, w, h = desktop.geometry(wid)
        desktop.click_in(wid, w - 30, h - 30)  # empty page area: the page takes the keyboard
        desktop.key(*(["Tab"] * tabs), "Return")
        try:
            return wait_until(arrived, 5, what="the link's request")
        except AssertionError:
            client.check_alive()
            if attempt == 2:
                raise


@pytest.mark.parametrize("failing, tabs", [("/no/such/page.aspx", 2), ("/no/such/it's'id='x.aspx?a=<b>", 1)],
                         ids=["relogin-link", "failed-address-link-with-quotes-and-brackets"])
def test_error_page_in_webbrowser1(desktop, demo, client_folder, start_client, failing, tabs):
    entry = away(failing)
    client, wid = start_at(demo, client_folder, start_client, entry)
    path = urllib.parse.urlsplit(failing).path
    wait_until(lambda: demo.requests(path), 15, what="the failing request")
    client.wait_caption(wid, "404")  # the failed page's own title, just before the error page
    if tabs == 1:
        # The first link leads to the failed address, whole: an unescaped quote
        # would have cut the link short at the first apostrophe.
        follow_link(desktop, client, wid, 1, lambda: demo.requests(path)[1:])
        assert demo.requests(path)[-1]["query"] == {"a": ["<b>"]}
    else:
        # The second link, "重登录", leads to the configured address.
        entry_path = urllib.parse.urlsplit(entry).path
        before = len(demo.requests(entry_path))
        follow_link(desktop, client, wid, 2, lambda: demo.requests(entry_path)[before:])
        assert demo.requests(entry_path)[-1]["query"] == {"act": ["go"], "url": [failing]}
    assert client.windows() == [wid]


def test_error_in_webbrowser2_brings_webbrowser1_back_with_the_error_page(desktop, demo, client_folder,
                                                                          start_client):
    path = "/no/such/page.aspx"
    before = len(demo.requests(path))
    entries = len(demo.requests("/popup/five.html"))
    client, wid = start_at(demo, client_folder, start_client, opens("/popup/five.html", path))
    failed = wait_until(lambda: demo.requests(path)[before:], 15, what="the failing request")[0]
    assert stamped(failed), "WebBrowser2 loaded it"
    client.wait_caption(wid, "404")
    # The error page's "重登录" link is followed by the browser that shows it:
    # WebBrowser1, which stamps nothing (WebBrowser2 would).
    relogin = follow_link(desktop, client, wid, 2, lambda: demo.requests("/popup/five.html")[entries + 1:])
    assert "DOA" not in relogin[0]["query"], relogin[0]
    assert client.windows() == [wid]


def test_script_errors_show_nothing(desktop, demo, client_folder, start_client):
    loads = len(demo.loaded())
    client, wid = start_at(demo, client_folder, start_client, "/script-error.html?act=error,title&delay=300")
    demo.wait_loaded("/script-error.html", after=loads)
    client.wait_caption(wid, "脚本错误")
    holds_for(lambda: client.windows() == [wid] and client.running(), 1.5, what="no dialog")


@pytest.fixture
def other_window(desktop):
    """Another program's window, to take the activation away from the client."""
    proc = subprocess.Popen(["xmessage", "-title", "other-program", "another program"], env=desktop.env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    try:
        yield desktop.wait_window("other-program")
    finally:
        stop_process_group(proc)


@pytest.mark.parametrize("depth, reaches", [(3, True), (8, True), (9, False)])
def test_reactivation_puts_the_caret_back_into_the_innermost_frame(desktop, demo, client_folder, start_client,
                                                                   other_window, depth, reaches):
    loads = len(demo.loaded())
    page = "/browser/frames.html?depth=%d" % depth
    client, wid = start_at(demo, client_folder, start_client, page)
    wait_until(lambda: [p for p in demo.loaded()[loads:] if p["url"].endswith("level=%d" % depth)], 20,
               what="the innermost frame")
    # The user works in another program for a moment (Qt counts a window as
    # deactivated only when the focus stays away for some 400 ms), then comes back.
    desktop.activate(other_window)
    active = lambda: desktop.xdotool("getactivewindow", check=False).strip() == str(other_window)
    holds_for(active, 1.0, what="the other program to keep the activation")
    desktop.activate(wid)
    typed = lambda: [f for f in demo.fields() if f["page"].startswith("/browser/frames.html")
                     and "depth=%d&" % depth in f["page"]]
    desktop.type_text("abc")
    if reaches:
        wait_until(lambda: [f for f in typed() if f["id"] == "input%d" % depth and f["value"] == "abc"], 10,
                   what="the text in the innermost input")
    else:
        # Nine frames deep the walk gives up on the top document's active element: the text goes nowhere.
        holds_for(lambda: not typed(), 1.5, what="no text in any field")


def test_download_window_stays_hidden_and_the_file_is_saved(desktop, demo, client_folder, start_client):
    name = "report.txt"
    client, wid = start_at(demo, client_folder, start_client,
                           away(opens("/popup/opener.html", "/RAZAVER/Download.aspx?name=" + name)))
    dialog = client.wait_window("另存为")
    saved = os.path.join(client_folder.home, "Downloads", name)
    desktop.activate(dialog)
    desktop.key("Return")  # the suggested name in the Downloads folder
    wait_until(lambda: os.path.exists(saved) and open(saved, "rb").read() == ("Demo download: %s\r\n" % name).encode(),
               15, what="the saved file")
    # The pop-up of the download address never showed.
    holds_for(lambda: client.windows() == [wid], 1.5, what="only the main window")


def tray_pixels(desktop):
    """The tray icon's pixels as shown."""
    wid = desktop.wait_tray_icon()
    return desktop._run(["import", "-window", str(wid), "rgb:-"], binary=True)


def test_message_title_while_hidden_blinks_the_tray_icon_until_the_window_shows(desktop, demo, client_folder,
                                                                                start_client):
    loads = len(demo.loaded())
    client, wid = start_at(demo, client_folder, start_client, "/Admin/Login.aspx?act=login&user=blink")
    demo.wait_loaded("/Admin/Main.aspx", after=loads)
    client.wait_caption(wid, "OA")
    normal = tray_pixels(desktop)
    desktop._run(["wmctrl", "-i", "-c", str(wid)])  # the close box only hides the window
    wait_until(lambda: wid not in client.windows(), 10, what="the window to hide")
    try:
        demo.notify(True)
        # The icons alternate every 500 ms, the alert picture first.
        for want_normal in (False, True, False):
            wait_until(lambda: (tray_pixels(desktop) == normal) == want_normal, 3,
                       what="the %s icon" % ("normal" if want_normal else "alert"))
        desktop.click_tray(1)  # shows the window again
        client.wait_window("OA - 来消息了")
        wait_until(lambda: tray_pixels(desktop) == normal, 3, what="the normal icon")
        holds_for(lambda: tray_pixels(desktop) == normal, 1.5, what="no more blinking")
    finally:
        demo.notify(False)
