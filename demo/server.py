#!/usr/bin/python3
"""A small demo web office system for running and testing the client.

One process serves the pages under pages/ over HTTP and runs an FTP server
(pyftpdlib) for picture uploads, both on 127.0.0.1 only:

    demo/server.py --http-port 8080 --ftp-port 2121 --data DIR [--fallback] [--ftp-password P]

Port 0 picks a free port. The chosen ports are printed ("HTTP 127.0.0.1:N",
"FTP 127.0.0.1:M") and written to DIR/ports.json. Every page request is
appended to DIR/requests.log as one JSON line; uploads land in DIR/temppic/.

Test plumbing (not logged, so that polling does not flood the log):
    GET  /api/requests          the request log as a JSON list
    GET  /api/im-reports        pictures the IM window received
    POST /api/im-report         used by the IM window itself
    GET  /api/loaded            pages that finished loading: {url, title, top}
    GET  /api/fields            text typed into the pages' fields, latest last
    POST /api/loaded, /api/field  used by act.js
    GET  /api/state             {"notify": bool}, polled by the pages
    GET|POST /api/notify?on=1   make page titles announce a message (on=0 clears)
    POST /api/https-cert        {"cert": FILE, "key": FILE}: new HTTPS connections show this certificate

Pages under /secure/ ask for HTTP Basic authentication, those under
/secure/digest/ for Digest (MD5, qop=auth): realm "QARN Demo", user "oa",
password "oa-2026". With --https-port, --https-cert and --https-key
the same pages are also served over HTTPS ("HTTPS 127.0.0.1:N", "https" in
ports.json) with that certificate, e.g. one made with openssl.
"""

import argparse
import base64
import binascii
import errno
import hashlib
import html
import json
import logging
import mimetypes
import os
import re
import signal
import ssl
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, quote, urlsplit

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

HOST = "127.0.0.1"
FTP_USER = "vmbrq"
FTP_PASSWORD = "#580kqt"
PAGES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "pages")
VIEW_PREFIX = "/Files/uploadfile/temppic/"
PLAIN_NAME = re.compile(r"^[A-Za-z0-9_-][A-Za-z0-9._-]*$")
AUTH_REALM = "QARN Demo"
AUTH_USER = "oa"
AUTH_PASSWORD = "oa-2026"

# The web system's addresses are matched without regard to letter case, as
# its server does. Anything else under pages/ is served by its own path.
ROUTES = {
    "/": "index.html",
    "/admin/login.aspx": "login.html",
    "/admin/main.aspx": "main.html",
    "/admin/im.aspx": "im.html",
    "/frames.aspx": "frames.html",
    "/form.aspx": "form.html",
}


class State:
    """Everything the demo remembers; shared by the HTTP threads."""

    def __init__(self, data_dir):
        self.data_dir = data_dir
        self.lock = threading.Lock()
        self.requests = []
        self.im_reports = []
        self.fields = []
        self.loaded = []
        self.notify = False
        self.nonces = set()  # Digest challenges handed out
        self.log_file = open(os.path.join(data_dir, "requests.log"), "a", encoding="utf-8")

    def log_request(self, entry):
        with self.lock:
            self.requests.append(entry)
            self.log_file.write(json.dumps(entry, ensure_ascii=False) + "\n")
            self.log_file.flush()


def im_report(body):
    """Keeps what identifies a received picture, not the picture itself."""
    data = body.get("data") or ""
    try:
        raw = base64.b64decode(data, validate=True)
        valid = True
    except (binascii.Error, ValueError):
        raw, valid = b"", False
    return {
        "path": body.get("path", ""),
        "base64_length": len(data),
        "valid_base64": valid,
        "length": len(raw),
        "sha256": hashlib.sha256(raw).hexdigest(),
        "head": raw[:16].hex(),
        "width": body.get("width", 0),
        "height": body.get("height", 0),
        "time": time.time(),
    }


class Handler(BaseHTTPRequestHandler):
    server_version = "QarnDemo/1.0"
    static = {}  # lower-cased path -> file under pages/, filled in main()

    def log_message(self, fmt, *args):
        pass  # the JSON request log says it all

    @property
    def state(self):
        return self.server.state

    def do_GET(self):
        self.handle_request({})

    def do_POST(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length)
        kind = self.headers.get("Content-Type", "")
        if kind.startswith("application/json"):
            self.handle_request({}, json.loads(body or b"{}"))
        else:
            self.handle_request(parse_qs(body.decode("utf-8", "replace"), keep_blank_values=True))

    def handle_request(self, form, json_body=None):
        url = urlsplit(self.path)
        path = url.path
        lower = path.lower()
        query = parse_qs(url.query, keep_blank_values=True)
        if lower.startswith("/api/"):
            return self.api(lower, query, json_body)
        entry = {"time": time.time(), "method": self.command, "path": path, "query": query}
        if lower.startswith("/secure/"):
            digest = lower.startswith("/secure/digest/")
            entry["user"] = self.digest_user() if digest else self.basic_user()
            if entry["user"] is None:
                self.state.log_request(dict(entry, refused=True))
                if digest:
                    nonce = binascii.hexlify(os.urandom(16)).decode()
                    with self.state.lock:
                        self.state.nonces.add(nonce)
                    challenge = 'Digest realm="%s", qop="auth", algorithm=MD5, nonce="%s"' % (AUTH_REALM, nonce)
                else:
                    challenge = 'Basic realm="%s"' % AUTH_REALM
                return self.reply(401, b"<!DOCTYPE html><title>401</title><p>401 - sign-in required</p>",
                                  headers={"WWW-Authenticate": challenge})
        if self.command == "POST":
            entry["form"] = form
        self.state.log_request(entry)

        if lower == "/razaver/download.aspx":
            name = query.get("name", ["report.txt"])[0]
            body = ("Demo download: %s\r\n" % name).encode("utf-8")
            plain = name.encode("ascii", "replace").decode().replace('"', "_")
            disposition = "attachment; filename=\"%s\"; filename*=UTF-8''%s" % (plain, quote(name))
            return self.reply(200, body, "application/octet-stream",
                              {"Content-Disposition": disposition})
        if lower == "/admin/mail/viewfile.aspx":
            return self.view_file(query.get("f", [""])[0])
        if lower == "/form.aspx" and self.command == "POST":
            return self.form_received(form)
        page = ROUTES.get(lower) or self.static.get(lower)
        if page is None:
            return self.reply(404, b"<!DOCTYPE html><title>404</title><p>404 - not found</p>")
        with open(os.path.join(PAGES, page), "rb") as f:
            body = f.read()
        kind = mimetypes.guess_type(page)[0] or "application/octet-stream"
        if kind.startswith("text/") or kind.endswith("javascript"):
            kind += "; charset=utf-8"
        self.reply(200, body, kind)

    def basic_user(self):
        """The signed-in user when the request carries the demo's account, else None."""
        kind, _, value = (self.headers.get("Authorization") or "").partition(" ")
        if kind.lower() != "basic":
            return None
        try:
            user, _, password = base64.b64decode(value, validate=True).decode("utf-8").partition(":")
        except (binascii.Error, ValueError):
            return None
        return user if (user, password) == (AUTH_USER, AUTH_PASSWORD) else None

    def digest_user(self):
        """The signed-in user when the request answers one of our Digest challenges (MD5, qop=auth)."""
        kind, _, value = (self.headers.get("Authorization") or "").partition(" ")
        if kind.lower() != "digest":
            return None
        fields = dict((k.lower(), v1 or v2) for k, v1, v2 in
                      re.findall(r'(\w+)=(?:"([^"]*)"|([^\s,]*))', value))
        with self.state.lock:
            known = fields.get("nonce") in self.state.nonces
        if not known or fields.get("username") != AUTH_USER or fields.get("qop") != "auth":
            return None
        md5 = lambda text: hashlib.md5(text.encode("utf-8")).hexdigest()
        ha1 = md5("%s:%s:%s" % (AUTH_USER, AUTH_REALM, AUTH_PASSWORD))
        ha2 = md5("%s:%s" % (self.command, fields.get("uri", "")))
        expected = md5(":".join([ha1, fields["nonce"], fields.get("nc", ""), fields.get("cnonce", ""), "auth", ha2]))
        return AUTH_USER if fields.get("response") == expected else None

    def api(self, path, query, json_body):
        state = self.state
        if path == "/api/https-cert" and self.command == "POST" and self.server.https:
            self.server.https.load(json_body["cert"], json_body["key"])
            return self.reply_json({})
        if path == "/api/requests":
            with state.lock:
                return self.reply_json(list(state.requests))
        if path == "/api/im-reports":
            with state.lock:
                return self.reply_json(list(state.im_reports))
        if path in ("/api/field", "/api/loaded") and self.command == "POST":
            kept = state.fields if path == "/api/field" else state.loaded
            with state.lock:
                kept.append(json_body or {})
            return self.reply_json({})
        if path in ("/api/fields", "/api/loaded"):
            kept = state.fields if path == "/api/fields" else state.loaded
            with state.lock:
                return self.reply_json(list(kept))
        if path == "/api/im-report" and self.command == "POST":
            report = im_report(json_body or {})
            with state.lock:
                state.im_reports.append(report)
            return self.reply_json(report)
        if path == "/api/notify":
            with state.lock:
                state.notify = query.get("on", ["1"])[0] not in ("0", "")
        if path in ("/api/notify", "/api/state"):
            with state.lock:
                return self.reply_json({"notify": state.notify})
        self.reply(404, b"unknown api")

    def view_file(self, f):
        name = f[len(VIEW_PREFIX):] if f.startswith(VIEW_PREFIX) else ""
        # Only plain names inside temppic: no folders, no "..".
        path = os.path.join(self.state.data_dir, "temppic", name)
        if not PLAIN_NAME.match(name) or not os.path.isfile(path):
            return self.reply(404, b"<!DOCTYPE html><title>404</title><p>no such file</p>")
        with open(path, "rb") as fh:
            body = fh.read()
        self.reply(200, body, mimetypes.guess_type(name)[0] or "application/octet-stream")

    def form_received(self, form):
        rows = "".join("<li><b>%s</b> = %s</li>" % (html.escape(k), html.escape(", ".join(v)))
                       for k, v in form.items())
        body = ("<!DOCTYPE html><html><head><meta charset=utf-8><title>已提交</title></head>"
                "<body><p>表单已收到：</p><ul id=fields>%s</ul></body></html>" % rows)
        self.reply(200, body.encode("utf-8"))

    def reply_json(self, value):
        self.reply(200, json.dumps(value, ensure_ascii=False).encode("utf-8"), "application/json")

    def reply(self, status, body, kind="text/html; charset=utf-8", headers=None):
        self.send_response(status)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        for k, v in (headers or {}).items():
            self.send_header(k, v)
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)


class HttpsServer(ThreadingHTTPServer):
    """HTTP over TLS; the certificate can be changed while it runs."""

    daemon_threads = True

    def load(self, cert, key):
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
        self.context = context

    def get_request(self):
        sock, address = self.socket.accept()
        # The handshake happens in the request's own thread, on its first read.
        return self.context.wrap_socket(sock, server_side=True, do_handshake_on_connect=False), address

    def handle_error(self, request, client_address):
        pass  # a browser refusing the certificate drops the connection


def bind(make, port, fallback, what):
    """Binds on the asked port; with fallback, a busy port gives way to a free one."""
    try:
        return make(port)
    except OSError as e:
        cause = e.args[0] if e.errno is None and e.args else e  # pyftpdlib wraps the error
        if getattr(cause, "errno", None) != errno.EADDRINUSE:
            raise
        if not fallback or port == 0:
            sys.exit("demo: %s port %d is busy" % (what, port))
        server = make(0)
        print("demo: %s port %d is busy; using a free port instead" % (what, port), file=sys.stderr)
        return server


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--http-port", type=int, default=8080)
    ap.add_argument("--ftp-port", type=int, default=2121)
    ap.add_argument("--data", required=True, help="folder for uploads, logs and ports.json")
    ap.add_argument("--fallback", action="store_true", help="take a free port when one is busy")
    ap.add_argument("--https-port", type=int, default=None, help="also serve HTTPS on this port")
    ap.add_argument("--https-cert", help="the HTTPS certificate (PEM)")
    ap.add_argument("--https-key", help="its private key (PEM)")
    ap.add_argument("--ftp-password", default=FTP_PASSWORD,
                    help="the FTP account's password (another one makes the client's login fail)")
    args = ap.parse_args()

    data = os.path.abspath(args.data)
    os.makedirs(os.path.join(data, "temppic"), exist_ok=True)
    logging.basicConfig(filename=os.path.join(data, "ftp.log"), level=logging.INFO,
                        format="%(asctime)s %(message)s")

    Handler.static = {
        "/" + os.path.relpath(os.path.join(d, f), PAGES).replace(os.sep, "/").lower():
            os.path.relpath(os.path.join(d, f), PAGES)
        for d, _, files in os.walk(PAGES) for f in files
    }

    def make_http(port):
        server = ThreadingHTTPServer((HOST, port), Handler)
        server.daemon_threads = True
        return server

    def make_ftp(port):
        authorizer = DummyAuthorizer()
        authorizer.add_user(FTP_USER, args.ftp_password, data, perm="elradfmwMT")
        # A refused login answers after 0.2 s instead of pyftpdlib's 3 s.
        handler = type("DemoFTPHandler", (FTPHandler,), {
            "authorizer": authorizer, "banner": "QARN demo FTP", "auth_failed_timeout": 0.2})
        return FTPServer((HOST, port), handler)

    httpd = bind(make_http, args.http_port, args.fallback, "HTTP")
    httpd.state = State(data)
    ftpd = bind(make_ftp, args.ftp_port, args.fallback, "FTP")
    httpd.https = None
    ports = {"http": httpd.server_address[1], "ftp": ftpd.socket.getsockname()[1], "pid": os.getpid()}
    if args.https_port is not None:
        def make_https(port):
            return HttpsServer((HOST, port), Handler)
        httpsd = bind(make_https, args.https_port, args.fallback, "HTTPS")
        httpsd.load(args.https_cert, args.https_key)
        httpsd.state = httpd.state
        httpsd.https = httpd.https = httpsd
        ports["https"] = httpsd.server_address[1]
        threading.Thread(target=httpsd.serve_forever, daemon=True).start()

    # Written whole, then renamed, so a reader never sees half a file.
    tmp = os.path.join(data, "ports.json.tmp")
    with open(tmp, "w") as f:
        json.dump(ports, f)
    os.replace(tmp, os.path.join(data, "ports.json"))
    print("HTTP %s:%d" % (HOST, ports["http"]))
    if "https" in ports:
        print("HTTPS %s:%d" % (HOST, ports["https"]))
    print("FTP %s:%d" % (HOST, ports["ftp"]), flush=True)

    threading.Thread(target=ftpd.serve_forever, kwargs={"handle_exit": False}, daemon=True).start()
    signal.signal(signal.SIGTERM, lambda *_: threading.Thread(target=httpd.shutdown).start())
    try:
        httpd.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        httpd.server_close()  # the FTP thread ends with the process


if __name__ == "__main__":
    main()
