#include "platform/TrayHostWatcher.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <X11/Xlib.h>
#include <xcb/xcb.h>

TrayHostWatcher::TrayHostWatcher(QObject* parent)
    : QObject(parent)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11)
        return; // not on X11: nothing to watch
    Display* dpy = x11->display();
    m_display = dpy;
    m_atom = XInternAtom(dpy, QByteArray("_NET_SYSTEM_TRAY_S" + QByteArray::number(DefaultScreen(dpy))).constData(), False);
    m_manager = XInternAtom(dpy, "MANAGER", False);
    m_owner = XGetSelectionOwner(dpy, m_atom);

    // The announcement goes to the root window's structure listeners; add that
    // to whatever this connection already listens for there.
    const Window root = DefaultRootWindow(dpy);
    XWindowAttributes attrs;
    if (XGetWindowAttributes(dpy, root, &attrs))
        XSelectInput(dpy, root, attrs.your_event_mask | StructureNotifyMask);
    XFlush(dpy);
    QCoreApplication::instance()->installNativeEventFilter(this);

    m_timer.setInterval(250);
    connect(&m_timer, &QTimer::timeout, this, &TrayHostWatcher::poll);
    m_timer.start();
}

TrayHostWatcher::~TrayHostWatcher()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool TrayHostWatcher::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* ev = static_cast<const xcb_generic_event_t*>(message);
    if ((ev->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
        return false;
    const auto* cm = static_cast<const xcb_client_message_event_t*>(message);
    if (cm->type == m_manager && cm->format == 32 && cm->data.data32[1] == m_atom) {
        m_owner = cm->data.data32[2];
        emit TaskbarCreated();
    }
    return false; // Qt's own tray code wants to see it too
}

void TrayHostWatcher::poll()
{
    const Window owner = XGetSelectionOwner(static_cast<Display*>(m_display), m_atom);
    if (owner == m_owner)
        return;
    m_owner = owner;
    if (owner != None)
        emit TaskbarCreated();
}
