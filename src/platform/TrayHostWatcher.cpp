#include "platform/TrayHostWatcher.h"

#include <QGuiApplication>

#include <X11/Xlib.h>

TrayHostWatcher::TrayHostWatcher(QObject* parent)
    : QObject(parent)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11)
        return; // not on X11: nothing to watch
    Display* dpy = x11->display();
    m_display = dpy;
    const QByteArray name = "_NET_SYSTEM_TRAY_S" + QByteArray::number(DefaultScreen(dpy));
    m_atom = XInternAtom(dpy, name.constData(), False);
    m_owner = XGetSelectionOwner(dpy, m_atom);
    m_timer.setInterval(250);
    connect(&m_timer, &QTimer::timeout, this, &TrayHostWatcher::poll);
    m_timer.start();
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
