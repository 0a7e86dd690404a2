#include "platform/Monitors.h"

#include <QGuiApplication>
#include <QScreen>

#include <X11/Xlib.h>
#include <X11/extensions/Xinerama.h>
#include <X11/extensions/Xrandr.h>

#include <cmath>

namespace Monitors {

namespace {

std::optional<Layout>& override()
{
    static std::optional<Layout> layout;
    return layout;
}

Display* qtDisplay()
{
    // Only windows of the X11 platform are X windows (offscreen may hold a display too).
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
}

QList<QRect> randrMonitors(Display* dpy, Window root)
{
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XRRQueryExtension(dpy, &eventBase, &errorBase) || !XRRQueryVersion(dpy, &major, &minor)
        || major < 1 || (major == 1 && minor < 5))
        return {};
    QList<QRect> found;
    int count = 0;
    if (XRRMonitorInfo* m = XRRGetMonitors(dpy, root, True, &count)) {
        for (int i = 0; i < count; ++i)
            found << QRect(m[i].x, m[i].y, m[i].width, m[i].height);
        XRRFreeMonitors(m);
    }
    return found;
}

QList<QRect> xineramaScreens(Display* dpy)
{
    int eventBase = 0, errorBase = 0;
    if (!XineramaQueryExtension(dpy, &eventBase, &errorBase) || !XineramaIsActive(dpy))
        return {};
    QList<QRect> found;
    int count = 0;
    if (XineramaScreenInfo* s = XineramaQueryScreens(dpy, &count)) {
        for (int i = 0; i < count; ++i)
            found << QRect(s[i].x_org, s[i].y_org, s[i].width, s[i].height);
        XFree(s);
    }
    return found;
}

QRect scaled(const QRect& r, qreal dpr)
{
    return {int(std::lround(r.x() / dpr)), int(std::lround(r.y() / dpr)), int(std::lround(r.width() / dpr)),
            int(std::lround(r.height() / dpr))};
}

// Monitors with an area, each cut to the desktop; the desktop itself when none is left.
QList<QRect> onDesktop(const QList<QRect>& monitors, const QRect& desktop)
{
    QList<QRect> kept;
    for (const QRect& m : monitors)
        if (const QRect r = m & desktop; !r.isEmpty())
            kept << r;
    if (kept.isEmpty())
        kept << desktop;
    return kept;
}

}

Layout query(Display* dpy)
{
    const int screen = DefaultScreen(dpy);
    const Window root = RootWindow(dpy, screen);
    Layout layout;
    layout.desktop = QRect(0, 0, DisplayWidth(dpy, screen), DisplayHeight(dpy, screen));
    const QList<QRect> randr = randrMonitors(dpy, root);
    const QList<QRect> xinerama = xineramaScreens(dpy);
    layout.monitors = onDesktop(xinerama.size() > randr.size() ? xinerama : randr, layout.desktop);
    return layout;
}

Layout current()
{
    if (override())
        return *override();
    QScreen* primary = QGuiApplication::primaryScreen();
    const qreal dpr = primary ? primary->devicePixelRatio() : 1.0;
    if (Display* dpy = qtDisplay()) {
        const Layout native = query(dpy);
        Layout layout{scaled(native.desktop, dpr), {}};
        for (const QRect& m : native.monitors)
            layout.monitors << scaled(m, dpr);
        return layout;
    }
    Layout layout;
    if (!primary)
        return {QRect(0, 0, 1024, 768), {QRect(0, 0, 1024, 768)}};
    layout.desktop = primary->virtualGeometry();
    for (QScreen* s : primary->virtualSiblings())
        layout.monitors << s->geometry();
    layout.monitors = onDesktop(layout.monitors, layout.desktop);
    return layout;
}

void setOverrideForTesting(std::optional<Layout> layout)
{
    override() = std::move(layout);
}

}
