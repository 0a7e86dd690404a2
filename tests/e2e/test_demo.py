"""The demo web system itself: what the end-to-end tests rely on from it."""

import base64
import ftplib
import hashlib
import io
import json
import os
import socket
import subprocess
import urllib.request
from html.parser import HTMLParser

import pytest

from harness import PYTHON, Demo, demo_script, wait_until

FTP_USER, FTP_PASSWORD = "vmbrq", "#580kqt"
PAGES = os.path.join(os.path.dirname(demo_script()), "pages")


@pytest.fixture(scope="module")
def site(tmp_path_factory):
    d = Demo(str(tmp_path_factory.mktemp("demo-self")))  # free ports for both
    try:
        yield d.start()
    finally:
        d.stop()


def ftp_login(site, user=FTP_USER, password=FTP_PASSWORD):
    ftp = ftplib.FTP()
    ftp.connect("127.0.0.1", site.ftp_port, timeout=10)
    ftp.login(user, password)
    return ftp


def test_ftp_upload_is_served_byte_for_byte_at_the_view_address(site):
    picture = os.urandom(70000) + b"\r\n\x00end"  # binary, larger than one transfer block
    with ftp_login(site) as ftp:
        ftp.storbinary("STOR /temppic/2026127459.jpg", io.BytesIO(picture))

    assert "2026127459.jpg" in site.uploads()
    status, headers, body = site.get("/Admin/Mail/viewfile.aspx?f=/Files/uploadfile/temppic/2026127459.jpg")
    assert (status, headers["Content-Type"]) == (200, "image/jpeg")
    assert body == picture


@pytest.mark.parametrize("user, password", [(FTP_USER, "#580kqT"), (FTP_USER, ""),
                                            ("anonymous", "guest@"), ("VMBRQ", FTP_PASSWORD)])
def test_ftp_refuses_other_accounts(site, user, password):
    with pytest.raises(ftplib.error_perm, match="^530"):
        ftp_login(site, user, password)


@pytest.mark.parametrize("f", ["/Files/uploadfile/temppic/../ports.json",
                               "/Files/uploadfile/temppic/..%2Fports.json",
                               "/Files/uploadfile/temppic/",
                               "/Files/uploadfile/temppic/nosuch.jpg",
                               "/Files/uploadfile/../../ports.json",
                               "/etc/passwd"])
def test_view_address_serves_only_plain_names_inside_temppic(site, f):
    status, _, body = site.get("/Admin/Mail/viewfile.aspx?f=" + f)
    assert status == 404
    assert b'"http"' not in body


def test_im_report_describes_the_picture_that_was_posted(site):
    picture = b"\xff\xd8\xff\xe0" + os.urandom(5000) + b"\xff\xd9"
    posted = {"path": "C:/Temp/20260102030405.JPG", "data": base64.b64encode(picture).decode(),
              "width": 320, "height": 200}
    _post_json(site, "/api/im-report", posted)

    report = site.im_reports()[-1]
    assert report["path"] == posted["path"]
    assert (report["length"], report["sha256"]) == (len(picture), hashlib.sha256(picture).hexdigest())
    assert report["head"] == picture[:16].hex()
    assert (report["width"], report["height"], report["valid_base64"]) == (320, 200, True)


def test_im_report_of_an_empty_picture(site):
    _post_json(site, "/api/im-report", {"path": "/tmp/a.JPG", "data": "", "width": 0, "height": 0})
    report = site.im_reports()[-1]
    assert (report["length"], report["base64_length"], report["width"]) == (0, 0, 0)


def test_request_log_records_query_parameters_and_form_fields(site):
    site.get("/Admin/Main.aspx?user=demo&DOA=20130717021558")
    site.get("/form.aspx", data="subject=%E5%91%A8%E6%8A%A5&token=t1".encode())

    get = site.requests("/admin/main.aspx")[-1]
    assert (get["method"], get["path"]) == ("GET", "/Admin/Main.aspx")
    assert get["query"] == {"user": ["demo"], "DOA": ["20130717021558"]}
    post = site.requests("/form.aspx")[-1]
    assert (post["method"], post["form"]) == ("POST", {"subject": ["周报"], "token": ["t1"]})

    with open(os.path.join(site.data_dir, "requests.log"), encoding="utf-8") as f:
        logged = [json.loads(line) for line in f]
    assert get in logged and post in logged
    assert not [r for r in logged if r["path"].startswith("/api/")]  # plumbing is not logged


def test_notify_switch_is_what_the_pages_poll(site):
    assert site.notify(True) == {"notify": True}
    assert site.api("/api/state") == {"notify": True}
    assert site.notify(False) == {"notify": False}
    assert site.api("/api/state") == {"notify": False}


@pytest.mark.parametrize("path, status, marker", [
    ("/", 200, 'href="/Admin/Login.aspx"'),
    ("/ADMIN/login.ASPX", 200, "window.open('/Admin/Main.aspx"),
    ("/Admin/Main.aspx", 200, 'id="txtImMenuId" value="Im"'),
    ("/frames.aspx?depth=9", 200, "frame.id = frame.name"),
    ("/popup/opener.html", 200, "resizable=no"),
    ("/no/such/page.aspx", 404, "404"),
])
def test_pages_are_found_without_regard_to_letter_case(site, path, status, marker):
    got, headers, body = site.get(path)
    assert got == status
    assert headers["Content-Type"] == "text/html; charset=utf-8"
    assert marker in body.decode()


@pytest.mark.parametrize("path", ["/razaver/download.aspx?name=report.txt",
                                  "/RAZAVER/Download.aspx?name=report.txt"])
def test_download_address_serves_an_attachment(site, path):
    status, headers, body = site.get(path)
    assert status == 200
    assert headers["Content-Disposition"].startswith('attachment; filename="report.txt"')
    assert b"report.txt" in body


def test_five_element_page_has_exactly_five_elements():
    counter = _ElementCounter()
    with open(os.path.join(PAGES, "popup", "five.html"), encoding="utf-8") as f:
        counter.feed(f.read())
    # All five are written out, so the parser sees what the browser builds.
    assert counter.tags == ["html", "head", "title", "script", "body"]


@pytest.mark.parametrize("what", ["HTTP", "FTP"])
def test_busy_port_is_refused_or_replaced_with_fallback(tmp_path, what):
    with socket.socket() as busy:
        busy.bind(("127.0.0.1", 0))
        busy.listen()
        port = busy.getsockname()[1]
        asked = {"HTTP": 0, "FTP": 0, what: port}
        args = [PYTHON, demo_script(), "--http-port", str(asked["HTTP"]),
                "--ftp-port", str(asked["FTP"])]

        refused = subprocess.run(args + ["--data", str(tmp_path / "a")], capture_output=True,
                                 text=True, timeout=20)
        assert refused.returncode != 0
        assert "%s port %d is busy" % (what, port) in refused.stderr

        proc = subprocess.Popen(args + ["--data", str(tmp_path / "b"), "--fallback"],
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        try:
            lines = [proc.stdout.readline().strip() for _ in range(2)]
            ports = wait_until(lambda: _read_json(tmp_path / "b" / "ports.json"), 10)
        finally:
            proc.terminate()
            _, err = proc.communicate(timeout=10)
    assert ports[what.lower()] not in (port, 0)
    assert lines == ["HTTP 127.0.0.1:%d" % ports["http"], "FTP 127.0.0.1:%d" % ports["ftp"]]
    assert "%s port %d is busy; using a free port instead" % (what, port) in err


class _ElementCounter(HTMLParser):
    def __init__(self):
        super().__init__()
        self.tags = []

    def handle_starttag(self, tag, attrs):
        self.tags.append(tag)


def _post_json(site, path, value):
    req = urllib.request.Request(site.url(path), data=json.dumps(value).encode(),
                                 headers={"Content-Type": "application/json"})
    with urllib.request.urlopen(req, timeout=10) as r:
        assert r.status == 200


def _read_json(path):
    try:
        with open(path) as f:
            return json.load(f)
    except FileNotFoundError:
        return None
