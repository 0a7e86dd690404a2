"""Pieces for end-to-end tests: a private X desktop, the demo web system, and
the real client in a folder of its own. conftest.py turns them into fixtures.

Environment (set by tests/e2e/CMakeLists.txt):
    QARN_BIN           the built client
    QARN_DEMO          demo/server.py (default: the one in this checkout)
    QARN_FTP_ADDRESS   host:port of the FTP server the client was built for;
                       the demo's FTP listens on that port
"""

import ctypes
import json
import os
import re
import select
import shutil
import signal
import socket
import subprocess
import time
import urllib.error
import urllib.parse
import urllib.request

PYTHON = "/usr/bin/python3"  # Debian's, which has pyftpdlib
HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_DEMO = os.path.join(HERE, "..", "..", "demo", "server.py")
INI_NAME = "QARN.ini"


def demo_script():
    return os.environ.get("QARN_DEMO") or DEFAULT_DEMO


def wait_until(pred, timeout=10.0, interval=0.05, what=None):
    """Polls pred until it returns something truthy, and returns that; fails
    with `what` (or pred's name) and its last value when the deadline passes."""
    deadline = time.monotonic() + timeout
    while True:
        value = pred()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise AssertionError("timed out after %.1f s waiting for %s (last value: %r)"
                                 % (timeout, what or getattr(pred, "__name__", "condition"), value))
        time.sleep(interval)


def wait_equal(get, expected, timeout=10.0, what=None):
    """Polls get() until it returns `expected`; fails showing the last value."""
    seen = []

    def same():
        seen.append(get())
        return seen[-1] == expected
    try:
        wait_until(same, timeout)
    except AssertionError:
        raise AssertionError("%s stayed %r, expected %r"
                             % (what or "the value", seen[-1], expected)) from None


def holds_for(pred, duration, interval=0.05, what=None):
    """Checks that pred stays truthy for a whole observation window: for
    "this must not happen" checks, where no event marks the end of the wait."""
    deadline = time.monotonic() + duration
    while time.monotonic() < deadline:
        value = pred()
        if not value:
            raise AssertionError("%s stopped holding (value: %r)"
                                 % (what or getattr(pred, "__name__", "condition"), value))
        time.sleep(interval)


def ere_escape(text):
    """Escapes text for the extended regular expressions that xdotool takes."""
    return re.sub(r"([.\[\]{}()\\*+?^$|])", r"\\\1", text)


def stop_process_group(proc, timeout=5.0):
    """Ends a process started with start_new_session=True and all its children."""
    if proc is None:
        return
    try:
        os.killpg(proc.pid, signal.SIGTERM)
        proc.wait(timeout)
    except (ProcessLookupError, subprocess.TimeoutExpired):
        pass
    try:
        os.killpg(proc.pid, signal.SIGKILL)  # whatever is left, children included
    except ProcessLookupError:
        pass
    proc.wait()


def read_line(fd, timeout):
    """Reads one line from a pipe. All of it: Xvfb writes the display number
    and the line end separately and dies if the pipe is closed in between."""
    data = b""
    deadline = time.monotonic() + timeout
    while not data.endswith(b"\n"):
        ready, _, _ = select.select([fd], [], [], max(0.0, deadline - time.monotonic()))
        chunk = os.read(fd, 64) if ready else b""
        if not chunk:
            break
        data += chunk
    return data.decode().strip()


class _XRRMonitorInfo(ctypes.Structure):
    _fields_ = [("name", ctypes.c_ulong), ("primary", ctypes.c_int), ("automatic", ctypes.c_int),
                ("noutput", ctypes.c_int), ("x", ctypes.c_int), ("y", ctypes.c_int),
                ("width", ctypes.c_int), ("height", ctypes.c_int), ("mwidth", ctypes.c_int),
                ("mheight", ctypes.c_int), ("outputs", ctypes.POINTER(ctypes.c_ulong))]


class _XRRScreenResources(ctypes.Structure):
    _fields_ = [("timestamp", ctypes.c_ulong), ("configTimestamp", ctypes.c_ulong),
                ("ncrtc", ctypes.c_int), ("crtcs", ctypes.c_void_p), ("noutput", ctypes.c_int),
                ("outputs", ctypes.POINTER(ctypes.c_ulong)), ("nmode", ctypes.c_int),
                ("modes", ctypes.c_void_p)]


class Desktop:
    """Xvfb (1920x1080x24) with openbox and trayer on a free display."""

    def __init__(self, workdir, size="1920x1080x24"):
        self.workdir = workdir
        self.size = size
        self.procs = []
        self.display = None

    # --- life cycle -------------------------------------------------------

    def start(self):
        home = os.path.join(self.workdir, "desktop-home")
        os.makedirs(home, exist_ok=True)
        read_fd, write_fd = os.pipe()
        try:
            # -noreset: the server would start over whenever its last client left,
            # refusing whoever connects meanwhile.
            self._spawn(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", self.size,
                         "-nolisten", "tcp", "-noreset", "+extension", "RANDR"], pass_fds=(write_fd,))
            os.close(write_fd)
            write_fd = None
            number = read_line(read_fd, timeout=20)
        finally:
            os.close(read_fd)
            if write_fd is not None:
                os.close(write_fd)
        if not number:
            self.stop()
            raise RuntimeError("Xvfb did not report a display")
        self.display = ":" + number
        self.env = dict(os.environ, DISPLAY=self.display, HOME=home,
                        XDG_CONFIG_HOME=os.path.join(home, ".config"),
                        XDG_CACHE_HOME=os.path.join(home, ".cache"))
        self.env.pop("WAYLAND_DISPLAY", None)

        # The window manager gives up at once when the display does not answer:
        # start it only once a client has been let in.
        def display_answers():
            self.check_running()
            return subprocess.run(["xprop", "-root", "-len", "0", "_NET_SUPPORTING_WM_CHECK"], env=self.env,
                                  capture_output=True, timeout=10).returncode == 0
        wait_until(display_answers, timeout=20, what="Xvfb to let a client in")
        self._spawn(["openbox", "--sm-disable"], env=self.env)

        def wm_ready():
            self.check_running()
            return "window id" in self._run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"],
                                            check=False)
        wait_until(wm_ready, timeout=20, what="openbox to take the screen")
        self._spawn(["trayer", "--edge", "bottom", "--align", "right", "--widthtype", "pixel",
                     "--width", "200", "--heighttype", "pixel", "--height", "24"], env=self.env)

        def tray_ready():
            self.check_running()
            return self.search("--class", "^trayer$", visible=False)
        wait_until(tray_ready, timeout=20, what="the trayer tray host")
        return self

    def stop(self):
        for proc, _ in reversed(self.procs):
            stop_process_group(proc)
        self.procs = []

    def check_running(self):
        """Raises when Xvfb, openbox or trayer has ended (with its output)."""
        for proc, log in self.procs:
            if proc.poll() is not None:
                with open(log, errors="replace") as f:
                    raise RuntimeError("%s ended with code %d on %s: %s" % (
                        proc.args[0], proc.returncode, self.display, f.read()[-2000:]))

    def _spawn(self, argv, **kw):
        log = os.path.join(self.workdir, os.path.basename(argv[0]) + ".log")
        with open(log, "ab") as out:
            proc = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=out, stderr=out,
                                    start_new_session=True, **kw)
        self.procs.append((proc, log))
        return proc

    def _run(self, argv, check=True, timeout=10, input=None, binary=False):
        r = subprocess.run(argv, env=self.env, capture_output=True, timeout=timeout, input=input)
        if check and r.returncode != 0:
            raise RuntimeError("%s failed (%d): %s" % (argv, r.returncode, r.stderr.decode(errors="replace")))
        return r.stdout if binary else r.stdout.decode(errors="replace")

    def set_monitors(self, rects):
        """Splits the screen into monitors [(x, y, width, height), ...] (RandR 1.5
        monitors, as a desktop of several monitors side by side reports them);
        the first holds the screen's output and is the primary one."""
        x11 = ctypes.CDLL("libX11.so.6")
        xrandr = ctypes.CDLL("libXrandr.so.2")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XDefaultRootWindow.restype = ctypes.c_ulong
        x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x11.XInternAtom.restype = ctypes.c_ulong
        x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x11.XFree.argtypes = [ctypes.c_void_p]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        xrandr.XRRGetScreenResources.restype = ctypes.POINTER(_XRRScreenResources)
        xrandr.XRRGetScreenResources.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        xrandr.XRRFreeScreenResources.argtypes = [ctypes.c_void_p]
        xrandr.XRRAllocateMonitor.restype = ctypes.POINTER(_XRRMonitorInfo)
        xrandr.XRRAllocateMonitor.argtypes = [ctypes.c_void_p, ctypes.c_int]
        xrandr.XRRSetMonitor.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(_XRRMonitorInfo)]
        dpy = x11.XOpenDisplay(self.display.encode())
        assert dpy, "cannot open " + self.display
        try:
            root = x11.XDefaultRootWindow(dpy)
            resources = xrandr.XRRGetScreenResources(dpy, root)
            output = resources.contents.outputs[0]
            xrandr.XRRFreeScreenResources(resources)
            for i, (x, y, width, height) in enumerate(rects):
                monitor = xrandr.XRRAllocateMonitor(dpy, 1 if i == 0 else 0)
                m = monitor.contents
                m.name = x11.XInternAtom(dpy, b"QARN-%d" % i, 0)
                m.primary = int(i == 0)
                m.x, m.y, m.width, m.height = x, y, width, height
                m.mwidth, m.mheight = width // 4, height // 4
                if i == 0:
                    m.outputs[0] = output
                xrandr.XRRSetMonitor(dpy, root, monitor)
                x11.XFree(monitor)
            x11.XSync(dpy, 0)
        finally:
            x11.XCloseDisplay(dpy)

    # --- windows ----------------------------------------------------------

    def xdotool(self, *args, check=True):
        """Runs xdotool on this display and returns its output."""
        return self._run(["xdotool", *map(str, args)], check=check)

    def search(self, *args, visible=True):
        """Window ids from `xdotool search` (only visible ones unless told)."""
        argv = ["xdotool", "search", *(["--onlyvisible"] if visible else []), *map(str, args)]
        # xdotool dies half-way with an X error when a window goes away during
        # its walk, which would read as "no such window": walk again.
        for _ in range(50):
            r = subprocess.run(argv, env=self.env, capture_output=True, timeout=10)
            if b"X Error" not in r.stderr:
                return [int(w) for w in r.stdout.split()]
        raise RuntimeError("%s kept failing: %s" % (argv, r.stderr.decode(errors="replace")))

    def windows_named(self, name, visible=True, pid=None):
        """Windows whose caption is exactly `name` (of process `pid`, if given)."""
        by_pid = ["--all", "--pid", pid] if pid else []
        found = self.search(*by_pid, "--name", "^%s$" % ere_escape(name), visible=visible)
        return [w for w in found if self.window_name(w) == name]

    def wait_window(self, name, timeout=20, alive=None, pid=None):
        """Waits for a visible window captioned exactly `name` and returns its id.
        `alive` (a callable) is checked on every poll, to fail fast when the
        program behind the window has died."""
        def found():
            if alive is not None:
                alive()
            return self.windows_named(name, pid=pid)
        return wait_until(found, timeout, what="a window named %r" % name)[0]

    def window_name(self, wid):
        return self.xdotool("getwindowname", wid, check=False).rstrip("\n")

    def geometry(self, wid):
        """(x, y, width, height) of the window's inside on the screen."""
        info = self._run(["xwininfo", "-id", str(wid)])
        field = lambda key: int(re.search(key + r":\s+(-?\d+)", info).group(1))
        return (field("Absolute upper-left X"), field("Absolute upper-left Y"),
                field("Width"), field("Height"))

    def frame(self, wid):
        """(x, y, width, height) of the window with the frame that the window
        manager draws around it (_NET_FRAME_EXTENTS), as the screen shows it."""
        x, y, width, height = self.geometry(wid)
        out = self._run(["xprop", "-id", str(wid), "_NET_FRAME_EXTENTS"], check=False)
        m = re.search(r"=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)", out)
        left, right, top, bottom = map(int, m.groups()) if m else (0, 0, 0, 0)
        return (x - left, y - top, width + left + right, height + top + bottom)

    def screen_size(self):
        info = self._run(["xwininfo", "-root"])
        return (int(re.search(r"Width:\s+(\d+)", info).group(1)),
                int(re.search(r"Height:\s+(\d+)", info).group(1)))

    def wm_state(self, wid):
        """The window manager's state atoms of the window, e.g. {"MAXIMIZED_VERT"}."""
        out = self._run(["xprop", "-id", str(wid), "_NET_WM_STATE"], check=False)
        return set(re.findall(r"_NET_WM_STATE_(\w+)", out))

    def is_maximized(self, wid):
        return {"MAXIMIZED_VERT", "MAXIMIZED_HORZ"} <= self.wm_state(wid)

    def wm_class(self, wid):
        out = self._run(["xprop", "-id", str(wid), "WM_CLASS"], check=False)
        return re.findall(r'"([^"]*)"', out)

    def docked(self):
        """Ids of the windows docked in trayer."""
        ids = set()
        for tray in self.search("--class", "^trayer$", visible=False):
            ids.update(self.children(tray))
        return ids

    def ordinary_windows(self, wids):
        """Those of the windows that the window manager manages: menus and
        tray icons (override-redirect, or docked in trayer) are left out."""
        docked = self.docked()
        return [w for w in wids if w not in docked and "Override Redirect State: no"
                in self._run(["xwininfo", "-id", str(w)], check=False)]

    def children(self, wid):
        """Ids of all windows below `wid` (any depth)."""
        out = self._run(["xwininfo", "-id", str(wid), "-tree"], check=False)
        return [int(w, 16) for w in re.findall(r"^\s+(0x[0-9a-f]+)", out, re.M)]

    def activate(self, wid):
        """Raises and focuses a window, as a click on it would."""
        self.xdotool("windowactivate", "--sync", wid, check=False)

    # --- input ------------------------------------------------------------

    def key(self, *keys):
        """Presses and releases keys in the focused window, e.g. key("ctrl+c")
        or key("Down", "Return")."""
        self.xdotool("key", "--clearmodifiers", *keys)

    def key_down(self, *keys):
        """Holds keys down until key_up, e.g. key_down("shift", "super")."""
        self.xdotool("keydown", *keys)

    def key_up(self, *keys):
        self.xdotool("keyup", *keys)

    def type_text(self, text):
        self.xdotool("type", "--delay", "20", text)

    def pointer(self):
        """Where the mouse pointer is: (x, y)."""
        out = self.xdotool("getmouselocation", "--shell")
        return int(re.search(r"X=(\d+)", out).group(1)), int(re.search(r"Y=(\d+)", out).group(1))

    def move_pointer(self, x, y):
        # `mousemove --sync` waits for the pointer to move, so it would hang
        # when the pointer is already there.
        if self.pointer() != (x, y):
            self.xdotool("mousemove", "--sync", x, y)

    def click(self, x, y, button=1):
        """Clicks at a screen position."""
        self.move_pointer(x, y)
        self.xdotool("click", button)

    def click_in(self, wid, x, y, button=1):
        """Clicks at a position inside a window (relative to its inside)."""
        left, top, _, _ = self.geometry(wid)
        self.click(left + x, top + y, button)

    def drag(self, x1, y1, x2, y2, button=1):
        """Presses at (x1, y1), moves to (x2, y2) and releases there."""
        self.move_pointer(x1, y1)
        self.xdotool("mousedown", button)
        self.move_pointer((x1 + x2) // 2, (y1 + y2) // 2)
        self.move_pointer(x2, y2)
        self.xdotool("mouseup", button)

    # --- clipboard ----------------------------------------------------------

    def clipboard_targets(self):
        out = self._run(["xclip", "-selection", "clipboard", "-o", "-t", "TARGETS"], check=False)
        return out.split()

    def clipboard_text(self):
        """The clipboard as text, or None when it holds none."""
        targets = self.clipboard_targets()
        for target in ("UTF8_STRING", "text/plain;charset=utf-8", "STRING"):
            if target in targets:
                out = self._run(["xclip", "-selection", "clipboard", "-o", "-t", target],
                                binary=True)
                return out.decode("utf-8", "replace")
        return None

    def clipboard_image(self):
        """The clipboard's picture as PNG bytes, or None."""
        if "image/png" not in self.clipboard_targets():
            return None
        return self._run(["xclip", "-selection", "clipboard", "-o", "-t", "image/png"],
                         binary=True)

    def set_clipboard_text(self, text):
        # xclip keeps serving the selection from the background; it ends when
        # someone else takes the clipboard or the display goes away.
        proc = subprocess.Popen(["xclip", "-selection", "clipboard", "-i"], env=self.env,
                                stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, start_new_session=True)
        proc.communicate(text.encode(), timeout=10)
        wait_until(lambda: self.clipboard_text() == text, 5, what="xclip to own the clipboard")

    # --- tray ---------------------------------------------------------------

    def tray_icon(self, wm_class="qarn"):
        """Id of the program's 22x22 icon docked in trayer, or None."""
        docked = self.docked()
        pattern = "^%s$" % ere_escape(wm_class)
        for wid in self.search("--class", "--classname", pattern, visible=False):
            if wid in docked and self.geometry(wid)[2:] == (22, 22):
                return wid
        return None

    def wait_tray_icon(self, wm_class="qarn", timeout=20):
        return wait_until(lambda: self.tray_icon(wm_class), timeout,
                          what="the %s tray icon" % wm_class)

    def click_tray(self, button=1, wm_class="qarn"):
        """Clicks the middle of the tray icon (1 = left: show, 3 = right: menu)."""
        x, y, w, h = self.geometry(self.wait_tray_icon(wm_class))
        self.click(x + w // 2, y + h // 2, button)

    def popup_after(self, action, timeout=3.0, wm_class="qarn"):
        """Runs action() and returns the id of a window of the program that
        appears within `timeout` (a menu, a dialog), or None."""
        pattern = "^%s$" % ere_escape(wm_class)
        mine = lambda: set(self.search("--class", "--classname", pattern))
        before = mine()
        action()
        try:
            return wait_until(lambda: mine() - before, timeout, what="a new window").pop()
        except AssertionError:
            return None

    def popup_after_click(self, wid, x, y, timeout=3.0, wm_class="qarn"):
        """Clicks inside a window and returns the pop-up (a menu) that appears, or None."""
        return self.popup_after(lambda: self.click_in(wid, x, y), timeout, wm_class)

    def tray_menu(self, wm_class="qarn"):
        """Right-clicks the tray icon and returns its menu's window id."""
        pattern = "^%s$" % ere_escape(wm_class)
        before = self.search("--class", "--classname", pattern)
        menu = self.popup_after(lambda: self.click_tray(3, wm_class), 5, wm_class)
        if not menu:
            icon = self.tray_icon(wm_class)
            raise AssertionError("the tray menu did not open (windows before %s, now %s; pointer %s; icon %s at %s)" % (
                before, self.search("--class", "--classname", pattern), self.pointer(), icon,
                icon and self.geometry(icon)))
        return menu


class PortBusy(RuntimeError):
    pass


def port_free(port):
    with socket.socket() as s:
        s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        try:
            s.bind(("127.0.0.1", port))
            return True
        except OSError:
            return False


class Demo:
    """The demo web system on 127.0.0.1 with its data in a folder of its own."""

    def __init__(self, data_dir, http_port=0, ftp_port=0, script=None, ftp_password=None, args=()):
        self.data_dir = data_dir
        self.args = list(args)  # more of the demo's options, e.g. its HTTPS port and certificate
        self.script = script or demo_script()
        self.ftp_password = ftp_password  # another than the client's: its login fails
        self.asked = (http_port, ftp_port)
        self.proc = None

    def start(self, timeout=20, busy_timeout=180):
        """Starts the demo. A fixed port that another run on this machine holds
        (the build's FTP port) is waited for, up to busy_timeout seconds."""
        deadline = time.monotonic() + busy_timeout
        while True:
            try:
                return self._start(timeout)
            except PortBusy:
                if time.monotonic() >= deadline:
                    raise
                wait_until(lambda: all(port_free(p) for p in self.asked if p),
                           max(0.1, deadline - time.monotonic()), interval=0.5,
                           what="ports %s to be free" % (self.asked,))

    def _start(self, timeout):
        os.makedirs(self.data_dir, exist_ok=True)
        ports_file = os.path.join(self.data_dir, "ports.json")
        if os.path.exists(ports_file):
            os.remove(ports_file)
        self.log_path = os.path.join(self.data_dir, "demo.log")
        with open(self.log_path, "wb") as log:
            self.proc = subprocess.Popen(
                [PYTHON, self.script, "--http-port", str(self.asked[0]),
                 "--ftp-port", str(self.asked[1]), "--data", self.data_dir,
                 *(["--ftp-password", self.ftp_password] if self.ftp_password else []), *self.args],
                stdin=subprocess.DEVNULL, stdout=log, stderr=log, start_new_session=True)

        def ports():
            if self.proc.poll() is not None:
                error = PortBusy if "is busy" in self.log() else RuntimeError
                raise error("the demo ended (%d): %s" % (self.proc.returncode, self.log()))
            if os.path.exists(ports_file):
                with open(ports_file) as f:
                    return json.load(f)
        p = wait_until(ports, timeout, what="the demo's ports.json")
        self.http_port, self.ftp_port = p["http"], p["ftp"]
        self.https_port = p.get("https")
        return self

    def stop(self):
        stop_process_group(self.proc)

    def log(self):
        with open(self.log_path, errors="replace") as f:
            return f.read()

    def url(self, path="/"):
        """Full address of a page, e.g. url("/Admin/Login.aspx")."""
        return "http://127.0.0.1:%d%s" % (self.http_port, path)

    def get(self, path, data=None):
        """(status, headers, body bytes) of a request to the demo."""
        req = urllib.request.Request(self.url(path), data=data)
        try:
            with urllib.request.urlopen(req, timeout=10) as r:
                return r.status, r.headers, r.read()
        except urllib.error.HTTPError as e:
            return e.code, e.headers, e.read()

    def api(self, path):
        status, _, body = self.get(path)
        assert status == 200, (path, status)
        return json.loads(body)

    def requests(self, path=None):
        """Logged page requests ({method, path, query, form}), optionally only
        those whose path equals `path` without regard to letter case."""
        log = self.api("/api/requests")
        return [r for r in log if path is None or r["path"].lower() == path.lower()]

    def im_reports(self):
        """Pictures the IM window received: {path, length, sha256, head, width, height, ...}."""
        return self.api("/api/im-reports")

    def loaded(self):
        """Pages that finished loading (their load event), in any browser or
        frame: [{url, title, top}], latest last."""
        return self.api("/api/loaded")

    def wait_loaded(self, path, timeout=20, after=0):
        """Waits until a page whose address path is `path` (any letter case)
        has loaded, counting only loads after the first `after` ones; returns it."""
        def match():
            found = [p for p in self.loaded()[after:]
                     if urllib.parse.urlsplit(p["url"]).path.lower() == path.lower()]
            return found[-1] if found else None
        return wait_until(match, timeout, what="the page %s to load" % path)

    def fields(self):
        """Text typed into the pages' fields: [{page, id, value}], latest last."""
        return self.api("/api/fields")

    def notify(self, on=True):
        """Makes the working page's title announce a message (or stop)."""
        return self.api("/api/notify?on=%d" % bool(on))

    def uploads(self):
        """Names of the files uploaded to temppic."""
        return sorted(os.listdir(os.path.join(self.data_dir, "temppic")))

    def upload_path(self, name):
        return os.path.join(self.data_dir, "temppic", name)


def write_ini(path, text):
    """Writes a settings file as the client keeps it: GBK with CRLF line ends.
    `text` uses "\\n" line ends."""
    with open(path, "wb") as f:
        f.write(text.replace("\r\n", "\n").replace("\n", "\r\n").encode("gbk"))


def ini_text(title=None, url=None, autorun=None):
    lines = ["[QARN]"]
    if title is not None:
        lines.append("Title=" + title)
    if url is not None:
        lines.append("URL=" + url)
    if autorun is not None:
        lines.append("AUTORUN=" + autorun)
    return "\n".join(lines) + "\n"


class ClientFolder:
    """A copy of the client in a folder of its own, with a private home."""

    def __init__(self, folder, binary=None):
        binary = binary or os.environ.get("QARN_BIN")
        if not binary or not os.path.isfile(binary):
            raise RuntimeError("QARN_BIN must name the built client (got %r)" % binary)
        self.path = folder
        self.home = os.path.join(folder, "home")
        self.tmp = os.path.join(folder, "tmp")
        for d in (self.home, self.tmp, os.path.join(folder, "run")):
            os.makedirs(d, mode=0o700, exist_ok=True)
        # A copy, not a link: the client finds its settings beside /proc/self/exe.
        self.exe = os.path.join(folder, "qarn")
        shutil.copy2(binary, self.exe)
        self.ini_path = os.path.join(folder, INI_NAME)

    def write_ini(self, title=None, url=None, autorun=None, raw=None):
        """Writes QARN.ini (GBK, CRLF) from the given keys or from raw text."""
        write_ini(self.ini_path, raw if raw is not None else ini_text(title, url, autorun))

    def ini_bytes(self):
        """QARN.ini as stored, or None when there is none."""
        if not os.path.exists(self.ini_path):
            return None
        with open(self.ini_path, "rb") as f:
            return f.read()

    def read_ini(self):
        """QARN.ini decoded from GBK (line ends kept), or None."""
        data = self.ini_bytes()
        return None if data is None else data.decode("gbk")

    def env(self, display):
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("QT_", "XDG_", "WAYLAND")) and k != "DISPLAY"}
        env.update(
            DISPLAY=display,
            QT_QPA_PLATFORM="xcb",
            QTWEBENGINE_DISABLE_SANDBOX="1",
            # A failed test shows what the tray heard and what the browser host was asked for.
            QT_LOGGING_RULES="qarn.tray.debug=true;qarn.host.debug=true",
            HOME=self.home,
            XDG_CONFIG_HOME=os.path.join(self.home, ".config"),
            XDG_DATA_HOME=os.path.join(self.home, ".local", "share"),
            XDG_CACHE_HOME=os.path.join(self.home, ".cache"),
            XDG_RUNTIME_DIR=os.path.join(self.path, "run"),
            TMPDIR=self.tmp,
            TEMP=self.tmp,
            LANG=os.environ.get("LANG") or "C.UTF-8",
        )
        return env


class Client:
    """A running client; stop() ends it with everything it started."""

    def __init__(self, folder, desktop, args=()):
        self.folder = folder
        self.desktop = desktop
        self.log_path = os.path.join(folder.path, "qarn.log")
        with open(self.log_path, "ab") as log:
            self.proc = subprocess.Popen([folder.exe, *args], cwd=folder.path,
                                         env=folder.env(desktop.display), stdin=subprocess.DEVNULL,
                                         stdout=log, stderr=log, start_new_session=True)

    @property
    def pid(self):
        return self.proc.pid

    def running(self):
        return self.proc.poll() is None

    def log(self):
        with open(self.log_path, errors="replace") as f:
            return f.read()

    def check_alive(self):
        """Raises when the client (or the desktop under it) has ended."""
        self.desktop.check_running()
        if self.proc.poll() is not None:
            raise AssertionError("the client ended with code %d; its output:\n%s"
                                 % (self.proc.returncode, self.log()[-3000:]))

    def windows(self):
        """This client's visible ordinary windows: no menus, no tray icon."""
        return self.desktop.ordinary_windows(self.desktop.search("--pid", self.pid))

    def wait_window(self, name=None, timeout=20):
        """Waits for a visible window of this client captioned exactly `name`
        (or with any caption) and returns its id."""
        if name is not None:
            return self.desktop.wait_window(name, timeout, alive=self.check_alive, pid=self.pid)

        def found():
            self.check_alive()
            return self.windows()
        return wait_until(found, timeout, what="a window of the client")[0]

    def wait_caption(self, wid, name, timeout=10):
        """Waits until the window's caption is exactly `name`."""
        wait_equal(lambda: self.desktop.window_name(wid), name, timeout, what="the caption")

    def wait_exit(self, timeout=10):
        """Waits until the client has ended and returns its exit code."""
        wait_until(lambda: self.proc.poll() is not None, timeout, what="the client to end")
        return self.proc.returncode

    def stop(self):
        stop_process_group(self.proc)
