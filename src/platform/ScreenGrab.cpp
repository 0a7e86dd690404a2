#include "platform/ScreenGrab.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/mman.h>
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

Display* display()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

// `size` from the desktop's origin (every monitor's), at the screen's resolution.
QRect nativeRect(QScreen* screen, QSize size)
{
    const qreal dpr = screen->devicePixelRatio();
    const QPoint origin = screen->virtualGeometry().topLeft();
    return {QPoint(int(std::lround(origin.x() * dpr)), int(std::lround(origin.y() * dpr))),
            QSize(int(std::lround(size.width() * dpr)), int(std::lround(size.height() * dpr)))};
}

// The pixels of `drawable` in `native` through a shared-memory image. The
// picture's pixels stay in the segment (already marked for removal), which is
// released with the last copy of the picture.
QImage grabShared(Display* dpy, Drawable drawable, const QRect& native)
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
    // One call allocates every page of the segment; the server's copy would
    // otherwise fault them in one by one. Failing is harmless.
    madvise(info.shmaddr, size, MADV_POPULATE_WRITE);

    XSync(dpy, False);
    g_xError = false;
    auto* previous = XSetErrorHandler(noteError);
    const bool attached = XShmAttach(dpy, &info);
    XSync(dpy, False);
    const bool ok = attached && !g_xError
        && XShmGetImage(dpy, drawable, xi, native.x(), native.y(), AllPlanes) && !g_xError;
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
    if (override())
        return override()();
    if (!screen)
        return {};
    const QRect native = nativeRect(screen, size);
    QImage picture;
    if (Display* dpy = display())
        picture = grabShared(dpy, RootWindow(dpy, DefaultScreen(dpy)), native);
    if (picture.isNull()) {
        picture = screen->grabWindow(0, 0, 0, size.width(), size.height()).toImage();
        if (picture.format() != QImage::Format_RGB32 && picture.format() != QImage::Format_ARGB32_Premultiplied)
            picture.convertTo(QImage::Format_RGB32);
    }
    picture.setDevicePixelRatio(screen->devicePixelRatio());
    return picture;
}

unsigned long freeze(QScreen* screen, QSize size)
{
    Display* dpy = display();
    if (override() || !screen || !dpy)
        return 0;
    const int s = DefaultScreen(dpy);
    const QRect native = nativeRect(screen, size);
    if (native.isEmpty())
        return 0;
    const Pixmap frozen = XCreatePixmap(dpy, RootWindow(dpy, s), unsigned(native.width()), unsigned(native.height()),
                                        unsigned(DefaultDepth(dpy, s)));
    XGCValues values{};
    values.subwindow_mode = IncludeInferiors; // the windows on the screen, not just the root's own pixels
    values.graphics_exposures = False;
    GC gc = XCreateGC(dpy, frozen, GCSubwindowMode | GCGraphicsExposures, &values);
    XCopyArea(dpy, RootWindow(dpy, s), frozen, gc, native.x(), native.y(), unsigned(native.width()),
              unsigned(native.height()), 0, 0);
    XFreeGC(dpy, gc);
    // Queued, not awaited: the server copies before it handles anything sent later.
    XFlush(dpy);
    return frozen;
}

void showAsBackground(unsigned long window, unsigned long frozen)
{
    if (Display* dpy = display(); dpy && window && frozen) {
        XSetWindowBackgroundPixmap(dpy, window, frozen);
        XFlush(dpy);
    }
}

QImage fetch(unsigned long frozen, QScreen* screen, QSize size)
{
    Display* dpy = display();
    if (!dpy || !frozen || !screen)
        return {};
    const QRect native(QPoint(), nativeRect(screen, size).size());
    QImage picture = grabShared(dpy, frozen, native);
    if (picture.isNull()) { // no shared memory with the server: the slow way
        if (XImage* xi = XGetImage(dpy, frozen, 0, 0, unsigned(native.width()), unsigned(native.height()), AllPlanes, ZPixmap)) {
            if (xi->bits_per_pixel == 32 && xi->byte_order == LSBFirst && xi->red_mask == 0xff0000)
                picture = QImage(reinterpret_cast<const uchar*>(xi->data), xi->width, xi->height, xi->bytes_per_line,
                                 QImage::Format_RGB32).copy();
            XDestroyImage(xi);
        }
    }
    picture.setDevicePixelRatio(screen->devicePixelRatio());
    return picture;
}

void release(unsigned long window, unsigned long frozen)
{
    Display* dpy = display();
    if (!dpy || !frozen)
        return;
    if (window)
        XSetWindowBackgroundPixmap(dpy, window, None);
    XFreePixmap(dpy, frozen);
    XFlush(dpy);
}

void setOverrideForTesting(std::function<QImage()> grab)
{
    override() = std::move(grab);
}

}
