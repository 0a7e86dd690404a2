#include "platform/ScreenGrab.h"

#include "platform/PixelLayout.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>

#include <algorithm>
#include <cmath>
#include <vector>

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

// How the screen's pixels come out of the server: the default visual's colours in
// the image's pixel size and byte order. (Images of pixmaps carry no masks of their
// own, so they always come from the visual.)
PixelLayout layoutOf(Display* dpy, const XImage* xi)
{
    PixelLayout l;
    l.bitsPerPixel = xi->bits_per_pixel;
    l.msbFirst = xi->byte_order == MSBFirst;
    const int screen = DefaultScreen(dpy);
    Visual* visual = DefaultVisual(dpy, screen);
    if (visual->c_class == TrueColor || visual->c_class == DirectColor) {
        l.redMask = quint32(visual->red_mask);
        l.greenMask = quint32(visual->green_mask);
        l.blueMask = quint32(visual->blue_mask);
        return l;
    }
    // A colour-mapped screen: each pixel value names an entry of the colour map.
    const int entries = std::min(visual->map_entries, 1 << 12);
    std::vector<XColor> colours(size_t(std::max(entries, 0)));
    for (int i = 0; i < entries; ++i)
        colours[size_t(i)].pixel = static_cast<unsigned long>(i);
    if (entries > 0)
        XQueryColors(dpy, DefaultColormap(dpy, screen), colours.data(), entries);
    l.colours.reserve(entries);
    for (const XColor& c : colours)
        l.colours.append(qRgb(c.red >> 8, c.green >> 8, c.blue >> 8));
    return l;
}

// The picture held by `xi` as RGB32. Pixel sizes the converter does not read
// (1 or 4 bits) go through Xlib's own accessor, one pixel at a time.
QImage toPicture(XImage* xi, PixelLayout layout)
{
    QImage picture = layout.toRgb32(reinterpret_cast<const uchar*>(xi->data), xi->width, xi->height, xi->bytes_per_line);
    if (!picture.isNull() || xi->width <= 0 || xi->height <= 0)
        return picture;
    std::vector<quint32> values(size_t(xi->width) * size_t(xi->height));
    for (int y = 0; y < xi->height; ++y)
        for (int x = 0; x < xi->width; ++x)
            values[size_t(y) * size_t(xi->width) + size_t(x)] = quint32(XGetPixel(xi, x, y));
    layout.bitsPerPixel = 32;
    layout.msbFirst = QSysInfo::ByteOrder == QSysInfo::BigEndian;
    return layout.toRgb32(reinterpret_cast<const uchar*>(values.data()), xi->width, xi->height, qsizetype(xi->width) * 4);
}

// The pixels of `drawable` in `native` through a shared-memory image. Pictures
// in the server's usual 32-bit layout keep their pixels in the segment (already
// marked for removal), which is released with the last copy of the picture;
// every other layout is converted and the segment let go at once.
QImage grabShared(Display* dpy, Drawable drawable, const QRect& native)
{
    if (!XShmQueryExtension(dpy))
        return {};
    const int screen = DefaultScreen(dpy);
    XShmSegmentInfo info{};
    XImage* xi = XShmCreateImage(dpy, DefaultVisual(dpy, screen), unsigned(DefaultDepth(dpy, screen)), ZPixmap, nullptr,
                                 &info, unsigned(native.width()), unsigned(native.height()));
    if (!xi)
        return {};
    const int bytesPerLine = xi->bytes_per_line;
    const size_t size = size_t(bytesPerLine) * size_t(native.height());
    info.shmid = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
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
    QImage picture;
    const PixelLayout layout = ok ? layoutOf(dpy, xi) : PixelLayout();
    if (ok && layout.isRgb32()) {
        picture = QImage(reinterpret_cast<uchar*>(info.shmaddr), native.width(), native.height(), bytesPerLine,
                         QImage::Format_RGB32, detachSegment, info.shmaddr);
    } else {
        if (ok)
            picture = toPicture(xi, layout);
        shmdt(info.shmaddr);
    }
    xi->data = nullptr;
    XDestroyImage(xi);
    return picture;
}

// The same without shared memory (a remote server, or one without the extension).
QImage grabPlain(Display* dpy, Drawable drawable, const QRect& native)
{
    XSync(dpy, False);
    g_xError = false;
    auto* previous = XSetErrorHandler(noteError);
    XImage* xi = XGetImage(dpy, drawable, native.x(), native.y(), unsigned(native.width()), unsigned(native.height()),
                           AllPlanes, ZPixmap);
    XSync(dpy, False);
    XSetErrorHandler(previous);
    if (!xi)
        return {};
    QImage picture = g_xError ? QImage() : toPicture(xi, layoutOf(dpy, xi));
    XDestroyImage(xi);
    return picture;
}

}

QImage grabDrawable(Display* dpy, unsigned long drawable, const QRect& area)
{
    if (!dpy || !drawable || area.isEmpty())
        return {};
    QImage picture = grabShared(dpy, drawable, area);
    if (picture.isNull())
        picture = grabPlain(dpy, drawable, area);
    return picture;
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
        picture = grabDrawable(dpy, RootWindow(dpy, DefaultScreen(dpy)), native);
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
    QImage picture = grabDrawable(dpy, frozen, native);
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
