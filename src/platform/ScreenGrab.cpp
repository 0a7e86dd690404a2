#include "platform/ScreenGrab.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cmath>

namespace ScreenGrab {

namespace {

std::function<QImage()>& override()
{
    static std::function<QImage()> f;
    return f;
}

// Xlib's default error handler ends the process; a failing shared-memory
// request must only make the grab fall back.
bool g_xError = false;
int noteError(Display*, XErrorEvent*)
{
    g_xError = true;
    return 0;
}

void detachSegment(void* address)
{
    shmdt(address);
}

// The root window's pixels in `native` through a shared-memory image. The
// picture's pixels stay in the segment (already marked for removal), which is
// released with the last copy of the picture.
QImage grabShared(Display* dpy, const QRect& native)
{
    if (!XShmQueryExtension(dpy))
        return {};
    const int screen = DefaultScreen(dpy);
    XShmSegmentInfo info{};
    XImage* xi = XShmCreateImage(dpy, DefaultVisual(dpy, screen), DefaultDepth(dpy, screen), ZPixmap, nullptr,
                                 &info, native.width(), native.height());
    if (!xi)
        return {};
    const bool rgb32 = xi->bits_per_pixel == 32 && xi->byte_order == LSBFirst && xi->red_mask == 0xff0000
        && xi->green_mask == 0xff00 && xi->blue_mask == 0xff;
    const int bytesPerLine = xi->bytes_per_line;
    const size_t size = size_t(bytesPerLine) * size_t(native.height());
    info.shmid = rgb32 ? shmget(IPC_PRIVATE, size, IPC_CREAT | 0600) : -1;
    if (info.shmid < 0) {
        XDestroyImage(xi);
        return {};
    }
    info.shmaddr = xi->data = static_cast<char*>(shmat(info.shmid, nullptr, 0));
    info.readOnly = False;
    if (info.shmaddr == reinterpret_cast<char*>(-1)) {
        shmctl(info.shmid, IPC_RMID, nullptr);
        xi->data = nullptr;
        XDestroyImage(xi);
        return {};
    }

    XSync(dpy, False);
    g_xError = false;
    auto* previous = XSetErrorHandler(noteError);
    const bool attached = XShmAttach(dpy, &info);
    XSync(dpy, False);
    const bool ok = attached && !g_xError
        && XShmGetImage(dpy, RootWindow(dpy, screen), xi, native.x(), native.y(), AllPlanes) && !g_xError;
    if (attached)
        XShmDetach(dpy, &info);
    XSync(dpy, False);
    XSetErrorHandler(previous);
    // Removed now, freed when the last mapping goes.
    shmctl(info.shmid, IPC_RMID, nullptr);
    xi->data = nullptr;
    XDestroyImage(xi);
    if (!ok) {
        shmdt(info.shmaddr);
        return {};
    }
    return QImage(reinterpret_cast<uchar*>(info.shmaddr), native.width(), native.height(), bytesPerLine,
                  QImage::Format_RGB32, detachSegment, info.shmaddr);
}

}

QImage grab(QScreen* screen, QSize size)
{
    if (override()) {
        QImage picture = override()();
        return picture;
    }
    if (!screen)
        return {};
    const qreal dpr = screen->devicePixelRatio();
    const QRect native(QPoint(int(std::lround(screen->geometry().x() * dpr)), int(std::lround(screen->geometry().y() * dpr))),
                       QSize(int(std::lround(size.width() * dpr)), int(std::lround(size.height() * dpr))));
    QImage picture;
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>(); x11 && x11->display())
        picture = grabShared(x11->display(), native);
    if (picture.isNull()) {
        picture = screen->grabWindow(0, 0, 0, size.width(), size.height()).toImage();
        if (picture.format() != QImage::Format_RGB32 && picture.format() != QImage::Format_ARGB32_Premultiplied)
            picture.convertTo(QImage::Format_RGB32);
    }
    picture.setDevicePixelRatio(dpr);
    return picture;
}

void setOverrideForTesting(std::function<QImage()> grab)
{
    override() = std::move(grab);
}

}
