// Hot key to capture window on the screen, measured from outside the client: the
// client runs hidden in the tray (see bench/desktop_idle.sh), this program presses
// Shift+Super through the XTest extension and times the capture window's
// MapNotify on the root window; then it lets go, ends the capture with Esc and
// waits for the window to go. Prints each round's milliseconds and the median.
//
//   bench_hotkey_latency [rounds]
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The next event of the given type for a full-screen window, or false after the timeout.
bool waitFor(Display* dpy, int type, Window* window, int screenW, int screenH, double timeoutSeconds)
{
    const auto end = Clock::now() + std::chrono::duration<double>(timeoutSeconds);
    while (Clock::now() < end) {
        while (XPending(dpy) > 0) {
            XEvent ev;
            XNextEvent(dpy, &ev);
            if (ev.type != type)
                continue;
            const Window w = type == MapNotify ? ev.xmap.window : ev.xunmap.window;
            if (type == UnmapNotify && w == *window)
                return true;
            if (type == MapNotify) {
                XWindowAttributes a;
                if (XGetWindowAttributes(dpy, w, &a) && a.width >= screenW && a.height >= screenH) {
                    *window = w;
                    return true;
                }
            }
        }
        pollfd pfd{ConnectionNumber(dpy), POLLIN, 0};
        poll(&pfd, 1, 20);
    }
    return false;
}

bool waitForFocus(Display* dpy, Window window)
{
    const auto end = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < end) {
        Window focus = None;
        int revert = 0;
        XGetInputFocus(dpy, &focus, &revert);
        if (focus == window)
            return true;
        pollfd none{-1, 0, 0};
        poll(&none, 0, 5);
    }
    return false;
}

void key(Display* dpy, KeySym sym, bool down)
{
    XTestFakeKeyEvent(dpy, XKeysymToKeycode(dpy, sym), down, CurrentTime);
}

}

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 21;
    Display* dpy = XOpenDisplay(nullptr);
    int ev, err, major, minor;
    if (!dpy || !XTestQueryExtension(dpy, &ev, &err, &major, &minor)) {
        std::fprintf(stderr, "needs an X display with XTest\n");
        return 2;
    }
    const int screenW = DisplayWidth(dpy, DefaultScreen(dpy));
    const int screenH = DisplayHeight(dpy, DefaultScreen(dpy));
    XSelectInput(dpy, DefaultRootWindow(dpy), SubstructureNotifyMask);
    XSync(dpy, False);

    std::vector<double> ms;
    for (int i = 0; i < rounds; ++i) {
        key(dpy, XK_Shift_L, true);
        XSync(dpy, False);
        key(dpy, XK_Super_L, true);
        XSync(dpy, False); // the server has the combination from here on
        const auto pressed = Clock::now();
        Window capture = None;
        if (!waitFor(dpy, MapNotify, &capture, screenW, screenH, 10)) {
            std::fprintf(stderr, "round %d: no capture window within 10 s\n", i);
            return 1;
        }
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - pressed).count());
        key(dpy, XK_Super_L, false);
        key(dpy, XK_Shift_L, false);
        // Esc goes where the keyboard focus is: wait until the capture has it.
        if (!waitForFocus(dpy, capture)) {
            std::fprintf(stderr, "round %d: the capture window never took the keyboard focus\n", i);
            return 1;
        }
        key(dpy, XK_Escape, true);
        key(dpy, XK_Escape, false);
        XSync(dpy, False);
        if (!waitFor(dpy, UnmapNotify, &capture, screenW, screenH, 10)) {
            std::fprintf(stderr, "round %d: the capture did not end on Esc\n", i);
            return 1;
        }
        // Let the client settle before the next round (the capture's teardown).
        pollfd none{-1, 0, 0};
        poll(&none, 0, 300);
        std::printf("round %2d: %.1f ms\n", i, ms.back());
    }
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    const size_t n = sorted.size();
    const double median = n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    std::printf("hot key to capture mapped at %dx%d: median %.1f ms, min %.1f, max %.1f (%zu rounds)\n",
                screenW, screenH, median, sorted.front(), sorted.back(), n);
    XCloseDisplay(dpy);
    return 0;
}
