#include "platform/RawKeyWatcher.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSocketNotifier>

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>

namespace {

Display* dpyOf(void* d)
{
    return static_cast<Display*>(d);
}

struct Watched {
    KeySym sym;
    int vk;
};
constexpr Watched WatchedKeys[] = {
    {XK_Shift_L, 0x10},
    {XK_Shift_R, 0x10},
    {XK_Super_L, 0x5B},
    {XK_Super_R, 0x5C},
};

}

RawKeyWatcher* RawKeyWatcher::instance()
{
    static RawKeyWatcher* watcher = [] {
        auto* w = new RawKeyWatcher;
        if (!w->open()) {
            delete w;
            return static_cast<RawKeyWatcher*>(nullptr);
        }
        // Goes with the application, before the X connection it reads would be gone.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, w, [w] { w->m_notifier.reset(); });
        return w;
    }();
    return watcher;
}

RawKeyWatcher::~RawKeyWatcher()
{
    m_notifier.reset();
    if (m_display)
        XCloseDisplay(dpyOf(m_display));
}

bool RawKeyWatcher::open()
{
    if (!qGuiApp || !qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        return false;
    // A connection of its own: Qt's connection is read by Qt, and this one only
    // ever carries the raw key events.
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy)
        return false;
    m_display = dpy;
    int event = 0, error = 0;
    int major = 2, minor = 2;
    if (!XQueryExtension(dpy, "XInputExtension", &m_opcode, &event, &error)
        || XIQueryVersion(dpy, &major, &minor) != Success || major < 2 || (major == 2 && minor < 2))
        return false;

    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawKeyPress);
    XISetMask(bits, XI_RawKeyRelease);
    XIEventMask mask{XIAllMasterDevices, int(sizeof bits), bits};
    if (XISelectEvents(dpy, DefaultRootWindow(dpy), &mask, 1) != Success)
        return false;
    readKeyboardMapping();

    // Keys already held when the watch begins.
    char keys[32];
    XQueryKeymap(dpy, keys);
    for (int code = 0; code < 256; ++code)
        m_down[code] = (keys[code / 8] >> (code % 8)) & 1;
    XSync(dpy, False);

    m_notifier = std::make_unique<QSocketNotifier>(ConnectionNumber(dpy), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &RawKeyWatcher::readEvents);
    readEvents(); // whatever came in while the watch was set up
    return true;
}

void RawKeyWatcher::readKeyboardMapping()
{
    Display* dpy = dpyOf(m_display);
    m_vkOf.fill(0);
    for (const Watched& w : WatchedKeys) {
        const KeyCode code = XKeysymToKeycode(dpy, w.sym);
        if (code != 0)
            m_vkOf[code] = w.vk;
    }
}

void RawKeyWatcher::readEvents()
{
    Display* dpy = dpyOf(m_display);
    while (XPending(dpy) > 0) {
        XEvent ev;
        XNextEvent(dpy, &ev);
        if (ev.type == MappingNotify) {
            XRefreshKeyboardMapping(&ev.xmapping);
            readKeyboardMapping();
            continue;
        }
        XGenericEventCookie* cookie = &ev.xcookie;
        if (ev.type != GenericEvent || cookie->extension != m_opcode || !XGetEventData(dpy, cookie))
            continue;
        if (cookie->evtype == XI_RawKeyPress || cookie->evtype == XI_RawKeyRelease) {
            const auto* raw = static_cast<const XIRawEvent*>(cookie->data);
            const unsigned code = unsigned(raw->detail);
            if (code < 256 && m_vkOf[code] != 0) {
                keyMoved(code, cookie->evtype == XI_RawKeyPress);
                XFreeEventData(dpy, cookie);
                // Told after each key, not once for all that waited: with Shift
                // held, a Super tap that queued up while the program was busy
                // must still be seen held at some point.
                emit changed();
                continue;
            }
        }
        XFreeEventData(dpy, cookie);
    }
}

void RawKeyWatcher::keyMoved(unsigned keycode, bool down)
{
    if (down && !m_down[keycode])
        m_wentDown[m_vkOf[keycode]] = true;
    m_down[keycode] = down;
}

bool RawKeyWatcher::held(int vk) const
{
    if (vk <= 0 || vk > 255)
        return false;
    for (int code = 0; code < 256; ++code) {
        if (m_vkOf[code] == vk && m_down[code])
            return true;
    }
    return false;
}

bool RawKeyWatcher::takeWentDown(int vk)
{
    if (vk <= 0 || vk > 255)
        return false;
    const bool went = m_wentDown[vk];
    m_wentDown[vk] = false;
    return went;
}
