// The window list and the monitors on real X servers: the desktop's own (Xvfb
// with openbox) and servers the tests start themselves, with two monitors side
// by side (RandR 1.5) or two screens joined by Xinerama, or without a window
// manager.
#include "platform/Monitors.h"
#include "platform/WindowList.h"
#include "support/TestSupport.h"

#include "QtPrinters.h"

#include <QGuiApplication>
#include <QProcess>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

// Last: Xlib's macros (None, Bool, ...) would break the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <xcb/xcb.h>

namespace {

Display* qtDisplay()
{
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->display();
}

// The root's child that holds a window: the window manager's frame of it.
QRect outerFrame(Display* dpy, Window w)
{
    for (;;) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(dpy, w, &root, &parent, &children, &count))
            return {};
        if (children)
            XFree(children);
        if (parent == root)
            break;
        w = parent;
    }
    Window root = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    XGetGeometry(dpy, w, &root, &x, &y, &width, &height, &border, &depth);
    return QRect(x, y, int(width + 2 * border), int(height + 2 * border));
}

// A managed window at a place of its own.
std::unique_ptr<QWidget> managedWindow(const QRect& geometry, const QString& title)
{
    auto w = std::make_unique<QWidget>();
    w->setWindowTitle(title);
    w->setGeometry(geometry);
    w->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    return w;
}

int indexOf(const QList<QRect>& list, const QRect& r)
{
    return int(list.indexOf(r));
}

TEST(WindowListOnX, TheManagedWindowsInStackingOrderWithTheirFrames)
{
    Display* dpy = qtDisplay();
    auto lower = managedWindow(QRect(100, 120, 300, 200), QStringLiteral("lower"));
    auto upper = managedWindow(QRect(250, 220, 320, 180), QStringLiteral("upper"));
    QRect lowerFrame, upperFrame;
    // The manager frames a window a little after it maps; the list says so once
    // it has the frame's extents.
    ASSERT_TRUE(TestSupport::waitUntil([&] {
        lowerFrame = outerFrame(dpy, Window(lower->winId()));
        upperFrame = outerFrame(dpy, Window(upper->winId()));
        const QList<QRect> list = WindowList::read(0);
        return lowerFrame != QRect(lower->geometry()) && indexOf(list, lowerFrame) >= 0 && indexOf(list, upperFrame) >= 0;
    })) << "read " << ::testing::PrintToString(WindowList::read(0)) << ", frames " << ::testing::PrintToString(lowerFrame)
        << " " << ::testing::PrintToString(upperFrame);
    EXPECT_TRUE(lowerFrame.contains(lower->geometry())) << "the frame holds the window with its title bar";
    EXPECT_LT(lowerFrame.top(), lower->geometry().top());
    EXPECT_LT(indexOf(WindowList::read(0), lowerFrame), indexOf(WindowList::read(0), upperFrame))
        << "shown later, stacked higher";

    lower->raise();
    lower->activateWindow();
    EXPECT_TRUE(TestSupport::waitUntil([&] {
        const QList<QRect> list = WindowList::read(0);
        return indexOf(list, lowerFrame) > indexOf(list, upperFrame);
    })) << "raised, it comes later in the list";

    EXPECT_LT(indexOf(WindowList::read(upper->winId()), upperFrame), 0) << "the excluded window is left out";

    upper->showMinimized();
    EXPECT_TRUE(TestSupport::waitUntil([&] { return indexOf(WindowList::read(0), upperFrame) < 0; }))
        << "a minimised window is not on the screen";
    lower->hide();
    EXPECT_TRUE(TestSupport::waitUntil([&] { return indexOf(WindowList::read(0), lowerFrame) < 0; }));
}

// An X server of the test's own, ended with the test.
class OwnServer
{
public:
    explicit OwnServer(const QStringList& screens)
    {
        m_process.setProgram(QStringLiteral("Xvfb"));
        m_process.setArguments(QStringList{QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                                           QStringLiteral("tcp"), QStringLiteral("-noreset")} + screens);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start();
        if (!m_process.waitForStarted(10000))
            return;
        QByteArray out;
        TestSupport::waitUntil([&] {
            m_process.waitForReadyRead(50);
            out += m_process.readAllStandardOutput();
            return out.endsWith('\n') || m_process.state() != QProcess::Running;
        }, std::chrono::seconds(20));
        if (out.endsWith('\n'))
            m_name = ":" + out.trimmed();
    }
    ~OwnServer()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }
    QByteArray name() const { return m_name; }

private:
    QProcess m_process;
    QByteArray m_name;
};

struct DisplayCloser {
    void operator()(Display* d) const { XCloseDisplay(d); }
};

void setMonitor(Display* dpy, const char* name, const QRect& r, RROutput output)
{
    XRRMonitorInfo* m = XRRAllocateMonitor(dpy, output ? 1 : 0);
    m->name = XInternAtom(dpy, name, False);
    m->primary = output != 0;
    m->automatic = False;
    m->x = r.x();
    m->y = r.y();
    m->width = r.width();
    m->height = r.height();
    m->mwidth = r.width() / 4;
    m->mheight = r.height() / 4;
    if (output)
        m->outputs[0] = output;
    XRRSetMonitor(dpy, DefaultRootWindow(dpy), m);
    XFree(m);
}

TEST(MonitorsOnX, TwoMonitorsOfDifferentSizesSideBySide)
{
    OwnServer server({QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("2304x1024x24"),
                      QStringLiteral("+extension"), QStringLiteral("RANDR")});
    ASSERT_FALSE(server.name().isEmpty());
    std::unique_ptr<Display, DisplayCloser> dpy(XOpenDisplay(server.name().constData()));
    ASSERT_TRUE(dpy);
    EXPECT_EQ(Monitors::query(dpy.get()),
              (Monitors::Layout{QRect(0, 0, 2304, 1024), {QRect(0, 0, 2304, 1024)}})) << "one monitor at first";

    XRRScreenResources* res = XRRGetScreenResources(dpy.get(), DefaultRootWindow(dpy.get()));
    ASSERT_TRUE(res && res->noutput > 0);
    setMonitor(dpy.get(), "LEFT", QRect(0, 0, 1280, 1024), res->outputs[0]);
    setMonitor(dpy.get(), "RIGHT", QRect(1280, 0, 1024, 768), 0);
    XRRFreeScreenResources(res);
    XSync(dpy.get(), False);
    const Monitors::Layout layout = Monitors::query(dpy.get());
    EXPECT_EQ(layout.desktop, QRect(0, 0, 2304, 1024));
    EXPECT_EQ(layout.monitors, (QList<QRect>{QRect(0, 0, 1280, 1024), QRect(1280, 0, 1024, 768)}));
}

TEST(MonitorsOnX, ScreensJoinedByXinerama)
{
    // The server lays both screens over the desktop's origin; RandR knows only
    // the first.
    OwnServer server({QStringLiteral("+xinerama"), QStringLiteral("-screen"), QStringLiteral("0"),
                      QStringLiteral("1280x1024x24"), QStringLiteral("-screen"), QStringLiteral("1"),
                      QStringLiteral("1024x768x24")});
    ASSERT_FALSE(server.name().isEmpty());
    std::unique_ptr<Display, DisplayCloser> dpy(XOpenDisplay(server.name().constData()));
    ASSERT_TRUE(dpy);
    const Monitors::Layout layout = Monitors::query(dpy.get());
    EXPECT_EQ(layout.desktop, QRect(0, 0, 1280, 1024));
    ASSERT_EQ(layout.monitors.size(), 2);
    EXPECT_EQ(layout.monitors[0].size(), QSize(1280, 1024));
    EXPECT_EQ(layout.monitors[1].size(), QSize(1024, 768));
}

TEST(WindowListOnX, WithoutAWindowManagerTheRootsMappedChildren)
{
    OwnServer server({QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1024x768x24")});
    ASSERT_FALSE(server.name().isEmpty());
    xcb_connection_t* c = xcb_connect(server.name().constData(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(c));
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    auto window = [&](QRect r, bool overrideRedirect, bool map, int border = 0) {
        const xcb_window_t w = xcb_generate_id(c);
        const uint32_t values[] = {overrideRedirect ? 1u : 0u};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, qint16(r.x()), qint16(r.y()), quint16(r.width()),
                          quint16(r.height()), quint16(border), XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_OVERRIDE_REDIRECT, values);
        if (map)
            xcb_map_window(c, w);
        return w;
    };
    window(QRect(10, 20, 300, 200), false, true);
    window(QRect(50, 60, 100, 100), true, true);   // a menu: placed by itself
    window(QRect(70, 80, 100, 100), false, false); // not mapped
    const xcb_window_t bordered = window(QRect(400, 300, 200, 100), false, true, 3);
    window(QRect(500, 500, 50, 50), false, true);
    xcb_flush(c);
    EXPECT_EQ(WindowList::query(c, screen->root, 0),
              (QList<QRect>{QRect(10, 20, 300, 200), QRect(400, 300, 206, 106), QRect(500, 500, 50, 50)}));
    EXPECT_EQ(WindowList::query(c, screen->root, bordered),
              (QList<QRect>{QRect(10, 20, 300, 200), QRect(500, 500, 50, 50)}));
    xcb_disconnect(c);
}

}
