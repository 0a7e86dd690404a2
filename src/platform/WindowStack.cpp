#include "platform/WindowStack.h"

#include <QGuiApplication>
#include <QWidget>

#include <X11/Xlib.h>

namespace WindowStack {

namespace {

// The child of the root window that holds `w` (its frame, or itself).
Window topOf(Display* dpy, Window w)
{
    for (;;) {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(dpy, w, &root, &parent, &children, &count))
            return w;
        if (children)
            XFree(children);
        if (parent == root || parent == 0)
            return w;
        w = parent;
    }
}

}

void placeUnder(QWidget* window, QWidget* above)
{
    // Only windows of the X11 platform are X windows (offscreen may hold a display too).
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    Display* dpy = x11 ? x11->display() : nullptr;
    if (!dpy || !window || !above)
        return;
    XWindowChanges changes{};
    changes.sibling = topOf(dpy, Window(above->winId()));
    changes.stack_mode = Below;
    XConfigureWindow(dpy, topOf(dpy, Window(window->winId())), CWSibling | CWStackMode, &changes);
    XFlush(dpy);
}

}
