"""The client as a browser host: printing, sign-in prompts, certificate
problems, notifications, find and zoom; and a frame of another origin that
tries to print, notify and meet a refused certificate on its own."""

import datetime
import ipaddress
import json
import os
import re
import subprocess
import urllib.parse
import urllib.request

import pytest
from cryptography import x509
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import rsa
from cryptography.x509.oid import NameOID

from conftest import build_ftp_port
from harness import Demo, holds_for, wait_equal, wait_until

TITLE = "演示公司"
PREVIEW = "打印预览"
SIGN_IN = "需要登录"
CERTIFICATE = "证书问题"


def make_certificate(folder, name, server="127.0.0.1", expired=False):
    """A self-made certificate for `server` (valid now, or expired yesterday):
    (cert file, key file, SHA-256 fingerprint "AB:CD:...")."""
    key = rsa.generate_private_key(public_exponent=65537, key_size=2048)
    subject = x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, server)])
    try:
        alt = x509.IPAddress(ipaddress.ip_address(server))
    except ValueError:
        alt = x509.DNSName(server)
    now = datetime.datetime.now(datetime.timezone.utc)
    start, end = (now - datetime.timedelta(days=30), now - datetime.timedelta(days=1)) if expired \
        else (now - datetime.timedelta(days=1), now + datetime.timedelta(days=30))
    cert = (x509.CertificateBuilder().subject_name(subject).issuer_name(subject).public_key(key.public_key())
            .serial_number(x509.random_serial_number()).not_valid_before(start).not_valid_after(end)
            .add_extension(x509.SubjectAlternativeName([alt]), critical=False)
            .sign(key, hashes.SHA256()))
    cert_path, key_path = os.path.join(folder, name + ".pem"), os.path.join(folder, name + ".key")
    with open(cert_path, "wb") as f:
        f.write(cert.public_bytes(serialization.Encoding.PEM))
    with open(key_path, "wb") as f:
        f.write(key.private_bytes(serialization.Encoding.PEM, serialization.PrivateFormat.TraditionalOpenSSL,
                                  serialization.NoEncryption()))
    return cert_path, key_path, cert.fingerprint(hashes.SHA256()).hex(":").upper()


@pytest.fixture(scope="module")
def certificates(tmp_path_factory):
    folder = str(tmp_path_factory.mktemp("certs"))
    made = {name: make_certificate(folder, name) for name in ("first", "second")}
    made["other-name"] = make_certificate(folder, "other-name", "other.example")
    made["expired"] = make_certificate(folder, "expired", expired=True)
    return made


@pytest.fixture(scope="module")
def demo(tmp_path_factory, certificates):
    cert, key, _ = certificates["first"]
    d = Demo(str(tmp_path_factory.mktemp("demo")), http_port=0, ftp_port=build_ftp_port(),
             args=["--https-port", "0", "--https-cert", cert, "--https-key", key])
    try:
        yield d.start()
    finally:
        d.stop()


def use_certificate(demo, certificates, name):
    cert, key, _ = certificates[name]
    body = json.dumps({"cert": cert, "key": key}).encode()
    status, _, _ = demo_post(demo, "/api/https-cert", body)
    assert status == 200


def demo_post(demo, path, body):
    request = urllib.request.Request(demo.url(path), data=body, headers={"Content-Type": "application/json"})
    with urllib.request.urlopen(request, timeout=10) as r:
        return r.status, r.headers, r.read()


def https_url(demo, path):
    return "https://127.0.0.1:%d%s" % (demo.https_port, path)


def start_at(client_folder, start_client, url):
    client_folder.write_ini(title=TITLE, url=url)
    client = start_client(client_folder)
    return client, client.wait_window()


def page_text(desktop, wid):
    """The text of the page on screen, through a click on the page, select-all and copy."""
    def copied():
        desktop.activate(wid)
        desktop.click_in(wid, 300, 250)  # the page's blank lower part: the browser takes the keyboard
        desktop.set_clipboard_text("-")
        desktop.key("ctrl+a", "ctrl+c")
        text = desktop.clipboard_text()
        return text if text and text != "-" else None
    return wait_until(copied, 10, interval=0.3, what="the page's text on the clipboard")


def log_has(client, pattern, since=0):
    return re.search(pattern, client.log()[since:])


# --- printing ------------------------------------------------------------------

def test_print_button_prints_the_page_to_a_pdf_file_through_the_dialog(desktop, demo, client_folder,
                                                                      start_client):
    client, wid = start_at(client_folder, start_client, demo.url("/host/print.html"))
    client.wait_caption(wid, "请假申请单")
    desktop.click_in(wid, 60, 55)  # the page's 打印 button, below the menu bar
    preview = client.wait_window(PREVIEW)
    # The preview's print button (Ctrl+P) asks for the printer; without any
    # printer installed the dialog offers a PDF file in the documents folder.
    desktop.activate(preview)
    desktop.key("ctrl+p")
    dialog = wait_until(lambda: [w for w in client.windows() if w not in (wid, preview)], 20,
                        what="the print dialog")[0]
    desktop.activate(dialog)
    desktop.key("Return")
    pdf = os.path.join(client_folder.home, "Documents", "请假申请单.pdf")
    wait_until(lambda: os.path.exists(pdf) and os.path.getsize(pdf) > 0, 20, what="the PDF file")
    text = wait_until(lambda: (lambda t: t if "QARN-PRINT-7731" in t else None)(
        subprocess.run(["pdftotext", pdf, "-"], capture_output=True, text=True).stdout), 20,
        what="the page's text in the PDF")
    assert "请假申请单" in text and "张三" in text, text


@pytest.mark.parametrize("where", ["main", "popup", "ctrl+p"])
def test_a_page_that_prints_itself_on_load_opens_the_preview(desktop, demo, client_folder, start_client, where):
    page = "/host/print.html?auto=1"
    if where == "ctrl+p":
        # No page asking: the user's key.
        client, wid = start_at(client_folder, start_client, demo.url("/host/print.html"))
        client.wait_caption(wid, "请假申请单")
        desktop.activate(wid)
        desktop.click_in(wid, 300, 250)
        desktop.key("ctrl+p")
        client.wait_window(PREVIEW)
        return
    if where == "popup":
        # Away from the configured address, the opener's new window is a pop-up of its own.
        opener = "/popup/opener.html?act=open&url=" + urllib.parse.quote(page, safe="")
        page = "/popup/opener.html?act=go&url=" + urllib.parse.quote(opener, safe="")
    client, wid = start_at(client_folder, start_client, demo.url(page))
    preview = client.wait_window(PREVIEW)
    windows = client.windows()
    assert len(windows) == (3 if where == "popup" else 2), windows  # the pop-up is a window of its own
    desktop.activate(preview)
    desktop.key("Escape")
    wait_until(lambda: not desktop.windows_named(PREVIEW, pid=client.pid), 10, what="the preview to close")


# --- a frame of another origin -------------------------------------------------

def test_a_frame_of_another_origin_cannot_print_notify_or_offer_trust(desktop, demo, client_folder, start_client):
    other = "http://localhost:%d/host/frame-acts.html" % demo.http_port
    bad = https_url(demo, "/host/zoom.html")
    page = "/host/framed.html?src=%s&src=%s" % (urllib.parse.quote(other, safe=""), urllib.parse.quote(bad, safe=""))
    client, wid = start_at(client_folder, start_client, demo.url(page))
    client.wait_caption(wid, "内嵌页面")
    steps = lambda: [r["query"]["step"][0] for r in demo.requests("/host/done")]
    wait_until(lambda: "notified" in steps(), 20, what="the frame to print, ask and notify")
    assert "permission-denied" in steps(), steps()
    wait_until(lambda: log_has(client, r"certificate refused for a part of the page"), 10,
               what="the frame's certificate refused")
    holds_for(lambda: client.windows() == [wid] and desktop.window_name(wid) == "内嵌页面", 2,
              what="no preview, no certificate page")
    assert not log_has(client, r"tray message|message:"), client.log()
    assert not log_has(client, r"\bprint \""), client.log()


# --- sign-in prompts -----------------------------------------------------------

def sign_in(desktop, client, user, password, previous=None):
    """Fills in the sign-in dialog (a new one, not `previous`) and presses Enter.
    Without `user` the dialog is expected to offer the last one, the password field focused."""
    dialog = wait_until(lambda: [w for w in desktop.windows_named(SIGN_IN, pid=client.pid) if w != previous], 20,
                        what="a sign-in dialog")[0]
    desktop.activate(dialog)
    if user is not None:
        desktop.type_text(user)
        desktop.key("Tab")
    desktop.type_text(password)
    desktop.key("Return")
    return dialog


@pytest.mark.parametrize("path, title", [("/secure/index.html", "受保护页面"),
                                         ("/secure/digest/index.html", "受保护页面（摘要认证）")],
                         ids=["basic", "digest"])
def test_sign_in_prompt_wrong_account_asks_again_then_the_right_one_loads(desktop, demo, client_folder,
                                                                          start_client, path, title):
    before = len(demo.requests(path))
    client, wid = start_at(client_folder, start_client, demo.url(path))
    first = sign_in(desktop, client, "oa", "wrong")
    # The server refuses the account and the dialog comes again.
    wait_until(lambda: len([r for r in demo.requests(path)[before:] if r["user"] is None]) >= 2, 15,
               what="the wrong account sent")
    sign_in(desktop, client, None, "oa-2026", previous=first)
    client.wait_caption(wid, title)
    assert demo.requests(path)[-1]["user"] == "oa"
    assert "已登录" in page_text(desktop, wid)


def test_sign_in_cancel_shows_the_error_page(desktop, demo, client_folder, start_client):
    client, wid = start_at(client_folder, start_client, demo.url("/secure/index.html"))
    dialog = client.wait_window(SIGN_IN)
    desktop.activate(dialog)
    desktop.key("Escape")
    wait_until(lambda: "页面访问错误" in page_text(desktop, wid), 15, what="the error page")


# --- certificates ----------------------------------------------------------------

def test_untrusted_certificate_page_trust_pins_it_and_a_changed_one_is_refused(desktop, demo, client_folder,
                                                                               start_client, certificates):
    use_certificate(demo, certificates, "first")
    url = https_url(demo, "/host/zoom.html")
    client, wid = start_at(client_folder, start_client, url)
    client.wait_caption(wid, CERTIFICATE)
    text = page_text(desktop, wid)
    server = "127.0.0.1:%d" % demo.https_port
    assert server in text and "自签名" in text and certificates["first"][2] in text, text
    assert "名称" not in text and "过期" not in text, text
    # The trust choice is a button of the window, above the page (Alt+T).
    desktop.activate(wid)
    desktop.key("alt+t")
    client.wait_caption(wid, "缩放 100")
    pins = os.path.join(client_folder.home, ".config", "qarn", "trusted-certificates")
    with open(pins) as f:
        assert f.read().split() == [server, certificates["first"][2]]
    client.stop()

    # A second start loads it without asking.
    since = len(client.log())
    client, wid = start_at(client_folder, start_client, url)
    client.wait_caption(wid, "缩放 100")
    assert log_has(client, r"certificate trusted", since) and not log_has(client, r"certificate refused", since), \
        client.log()[since:]
    client.stop()

    # Another certificate of the same server is refused again.
    use_certificate(demo, certificates, "second")
    client, wid = start_at(client_folder, start_client, url)
    client.wait_caption(wid, CERTIFICATE)
    text = page_text(desktop, wid)
    assert certificates["second"][2] in text and "另一张证书" in text, text


@pytest.mark.parametrize("name, problems", [
    ("other-name", ["名称与服务器的地址不符", "自签名"]),
    ("expired", ["已过期", "自签名"]),
])
def test_the_certificate_page_says_what_is_wrong(desktop, demo, client_folder, start_client, certificates,
                                                 name, problems):
    use_certificate(demo, certificates, name)
    try:
        client, wid = start_at(client_folder, start_client, https_url(demo, "/host/zoom.html"))
        client.wait_caption(wid, CERTIFICATE)
        text = page_text(desktop, wid)
        assert all(p in text for p in problems) and certificates[name][2] in text, text
    finally:
        use_certificate(demo, certificates, "first")


# --- notifications -------------------------------------------------------------

def test_page_notification_becomes_a_tray_message_that_brings_the_window(desktop, demo, client_folder,
                                                                         start_client):
    title, body = "新的待办", "请审批 QARN-7731 号请假单"
    page = "/host/notify.html?wait=1&title=%s&body=%s" % (urllib.parse.quote(title), urllib.parse.quote(body))
    demo.notify(False)
    steps = lambda: [r["query"]["step"][0] for r in demo.requests("/host/done")]
    before = len(steps())
    client, wid = start_at(client_folder, start_client, demo.url(page))
    wait_until(lambda: "granted" in steps()[before:], 20, what="the permission")
    # The user put the window away (tray menu: 隐藏); then the server has news.
    desktop.xdotool("mousemove", 0, 0)
    desktop.tray_menu()
    desktop.key("Down", "Down", "Return")
    wait_until(lambda: wid not in client.windows(), 10, what="the window to hide")
    known = set(desktop.search("--pid", client.pid, visible=False))
    demo.notify(True)
    try:
        wait_until(lambda: log_has(client, re.escape("message: %s | %s" % (title, body))), 20,
                   what="the tray message")
        balloon = wait_until(lambda: [w for w in desktop.search("--pid", client.pid) if w not in known
                                      and w != wid], 10, what="the tray message on the screen")[0]
        x, y, w, h = desktop.geometry(balloon)
        desktop.click(x + w // 3, y + h // 2)
        wait_until(lambda: wid in client.windows(), 10, what="the main window back")
        assert log_has(client, "message clicked")
        assert steps()[before:] == ["granted", "sent"]
    finally:
        demo.notify(False)


# --- find and zoom ---------------------------------------------------------------

def test_find_bar_counts_and_walks_the_matches(desktop, demo, client_folder, start_client):
    client, wid = start_at(client_folder, start_client, demo.url("/host/print.html"))
    client.wait_caption(wid, "请假申请单")
    desktop.activate(wid)
    desktop.click_in(wid, 200, 200)  # the page takes the keyboard
    desktop.key("ctrl+f")
    desktop.type_text("ref")  # "Ref", "ref" and "REF": letter case does not count
    wait_until(lambda: log_has(client, r"find: ref 1/3"), 10, what="three matches")
    desktop.key("Return")
    wait_until(lambda: log_has(client, r"find: ref 2/3"), 10, what="the next match")
    desktop.key("shift+Return")
    wait_until(lambda: len(re.findall(r"find: ref 1/3", client.log())) >= 2, 10, what="the previous match")
    desktop.key("Escape")
    wait_until(lambda: log_has(client, r"find closed"), 10, what="the find bar to close")


def test_zoom_keys_and_wheel_and_the_zoom_survives_a_restart(desktop, demo, client_folder, start_client):
    client, wid = start_at(client_folder, start_client, demo.url("/host/zoom.html"))
    client.wait_caption(wid, "缩放 100")
    desktop.activate(wid)
    desktop.click_in(wid, 200, 200)
    desktop.key("ctrl+plus")
    client.wait_caption(wid, "缩放 110")
    desktop.key_down("ctrl")
    desktop.click_in(wid, 200, 200, button=4)  # wheel up
    desktop.key_up("ctrl")
    client.wait_caption(wid, "缩放 125")
    desktop.key("ctrl+minus")
    client.wait_caption(wid, "缩放 110")
    server = "127.0.0.1:%d" % demo.http_port
    wait_until(lambda: "%s=110" % server in (client_folder.read_ini() or ""), 5, what="the zoom in QARN.ini")
    client.stop()

    client = start_client(client_folder)  # the same settings file
    wid = client.wait_window()
    client.wait_caption(wid, "缩放 110")
    desktop.activate(wid)
    desktop.click_in(wid, 200, 200)
    desktop.key("ctrl+0")
    client.wait_caption(wid, "缩放 100")
