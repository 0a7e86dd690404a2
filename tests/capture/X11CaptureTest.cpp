// The X11 stand-ins and the capture window on a real X server (Xvfb with openbox).
#include "capture/Screenshot.h"
#include "platform/KeyState.h"
#include "platform/PixelLayout.h"
#include "platform/ScreenGrab.h"
#include "platform/ScreenPointer.h"
#include "support/TestSupport.h"

#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <array>
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <X11/Xlib.h> // after gtest: its macros (None, Bool) would break gtest's names

namespace {

bool xdotool(const QStringList& args)
{
    return QProcess::execute(QStringLiteral("xdotool"), args) == 0;
}

struct KeyCase {
    const char* keysym;
    int vk;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.keysym; }

class KeyStateOnX : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyStateOnX, HeldSetsBit15AndGoingDownBit0Once)
{
    const KeyCase c = GetParam();
    const QString key = QString::fromLatin1(c.keysym);
    KeyState::GetAsyncKeyState(c.vk); // forget earlier presses
    ASSERT_TRUE(xdotool({"keydown", key}));
    std::int16_t first = 0;
    EXPECT_TRUE(TestSupport::waitUntil([&] { return (first = KeyState::GetAsyncKeyState(c.vk)) != 0; },
                                       std::chrono::seconds(5)));
    EXPECT_EQ(quint16(first), 0x8001) << "held, and went down since the last query";
    EXPECT_EQ(quint16(KeyState::GetAsyncKeyState(c.vk)), 0x8000) << "still held, nothing new";
    ASSERT_TRUE(xdotool({"keyup", key}));
    EXPECT_TRUE(TestSupport::waitUntil([&] { return KeyState::GetAsyncKeyState(c.vk) == 0; },
                                       std::chrono::seconds(5)));
}

INSTANTIATE_TEST_SUITE_P(HotKeys, KeyStateOnX, ::testing::Values(
    KeyCase{"Shift_L", 0x10}, KeyCase{"Shift_R", 0x10}, KeyCase{"Super_L", 0x5B}, KeyCase{"Super_R", 0x5C}));

TEST(KeyStateOnX, OtherKeysReadAsUp)
{
    ASSERT_TRUE(xdotool({"keydown", "a"}));
    EXPECT_EQ(KeyState::GetAsyncKeyState(0x41), 0);
    EXPECT_EQ(KeyState::GetAsyncKeyState(0x10), 0);
    xdotool({"keyup", "a"});
}

// A window showing a pattern in the screen's top-left corner.
class PatternWindow : public QWidget
{
public:
    explicit PatternWindow(const QImage& img)
        : QWidget(nullptr, Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint)
        , m_img(img)
    {
        setGeometry(0, 0, img.width(), img.height());
    }
    bool painted = false;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).drawImage(0, 0, m_img);
        painted = true;
    }

private:
    QImage m_img;
};

TEST(ScreenGrabOnX, SharedMemoryGrabEqualsTheScreen)
{
    QImage pattern(300, 200, QImage::Format_RGB32);
    for (int y = 0; y < pattern.height(); ++y)
        for (int x = 0; x < pattern.width(); ++x)
            pattern.setPixel(x, y, qRgb(x & 255, y, (x * 7 + y * 3) & 255));
    PatternWindow w(pattern);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return w.painted; }));
    QScreen* screen = QGuiApplication::primaryScreen();
    const QImage reference = screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_TRUE(TestSupport::waitUntil([&] {
        return ScreenGrab::grab(screen, screen->size()).copy(0, 0, 300, 200) == pattern;
    }, std::chrono::seconds(5))) << "the window's pixels reach the grab";

    for (int round = 0; round < 3; ++round) { // each grab has a segment of its own
        const QImage g = ScreenGrab::grab(screen, screen->size());
        EXPECT_EQ(g.size(), screen->size());
        EXPECT_EQ(g.format(), QImage::Format_RGB32);
        EXPECT_EQ(g.copy(0, 0, 300, 200), pattern);
        EXPECT_EQ(g, reference);
    }
}

// --- pixel layouts ------------------------------------------------------------

TEST(PixelLayout, EveryLayoutReadsAsTheSameColours)
{
    struct Case {
        const char* what;
        PixelLayout layout;
        QByteArray bytes; // one row of pixels
        QList<QRgb> expected;
    };
    const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 255, 0), blue = qRgb(0, 0, 255), black = qRgb(0, 0, 0);
    const auto layout = [](int bpp, bool msb, quint32 r, quint32 g, quint32 b) { return PixelLayout{bpp, msb, r, g, b, {}}; };
    // Narrow channels widen by repeating their bits: 5-bit 16 (10000) is 10000100 = 132,
    // 6-bit 32 is 10000010 = 130, 5-bit 1 is 8, 6-bit 1 is 4. Wide ones keep their top
    // bits: 10-bit 0x200 is 128, 0x1ff is 127, 3 is 0.
    const Case cases[] = {
        {"32-bit xRGB", layout(32, false, 0xff0000, 0xff00, 0xff), QByteArray("\x33\x22\x11\x00\x00\x00\xff\x00", 8),
         {qRgb(0x11, 0x22, 0x33), red}},
        {"32-bit xRGB, most significant byte first", layout(32, true, 0xff0000, 0xff00, 0xff),
         QByteArray("\x00\x11\x22\x33\x00\xff\x00\x00", 8), {qRgb(0x11, 0x22, 0x33), red}},
        {"32-bit xBGR", layout(32, false, 0xff, 0xff00, 0xff0000), QByteArray("\x11\x22\x33\x00\xff\x00\x00\x00", 8),
         {qRgb(0x11, 0x22, 0x33), red}},
        {"24-bit packed", layout(24, false, 0xff0000, 0xff00, 0xff), QByteArray("\x33\x22\x11\xff\x00\x00", 6), {qRgb(0x11, 0x22, 0x33), blue}},
        {"24-bit packed, red first", layout(24, false, 0xff, 0xff00, 0xff0000), QByteArray("\x11\x22\x33\xff\x00\x00", 6),
         {qRgb(0x11, 0x22, 0x33), red}},
        {"24-bit packed, most significant byte first", layout(24, true, 0xff0000, 0xff00, 0xff), QByteArray("\x11\x22\x33\x00\x00\xff", 6),
         {qRgb(0x11, 0x22, 0x33), blue}},
        {"16-bit 565", layout(16, false, 0xf800, 0x07e0, 0x001f), QByteArray("\x00\xf8\xe0\x07\x1f\x00\x10\x84\x21\x08", 10),
         {red, green, blue, qRgb(132, 130, 132), qRgb(8, 4, 8)}},
        {"16-bit 565, most significant byte first", layout(16, true, 0xf800, 0x07e0, 0x001f),
         QByteArray("\xf8\x00\x07\xe0\x00\x1f\x84\x10\x08\x21", 10), {red, green, blue, qRgb(132, 130, 132), qRgb(8, 4, 8)}},
        {"15-bit 555", layout(16, false, 0x7c00, 0x03e0, 0x001f), QByteArray("\x00\x7c\x10\x42", 4), {red, qRgb(132, 132, 132)}},
        {"30-bit", layout(32, false, 0x3ff00000, 0xffc00, 0x3ff), QByteArray("\x03\x00\xf0\x3f\x03\xfc\x07\x20", 8),
         {red, qRgb(128, 127, 0)}},
        {"30-bit, most significant byte first", layout(32, true, 0x3ff00000, 0xffc00, 0x3ff),
         QByteArray("\x3f\xf0\x00\x03\x20\x07\xfc\x03", 8), {red, qRgb(128, 127, 0)}},
        {"30-bit, blue high", layout(32, false, 0x3ff, 0xffc00, 0x3ff00000), QByteArray("\x03\x00\xf0\x3f\x03\xfc\x07\x20", 8),
         {blue, qRgb(0, 127, 128)}},
        {"8-bit 332", layout(8, false, 0xe0, 0x1c, 0x03), QByteArray("\xe0\x1c\x03\x49", 4),
         {red, green, blue, qRgb(73, 73, 85)}},
        {"8-bit colour map", PixelLayout{8, false, 0, 0, 0, {black, red, qRgb(1, 2, 3)}}, QByteArray("\x02\x01\x00\x07", 4),
         {qRgb(1, 2, 3), red, black, black}},
    };
    for (const Case& c : cases) {
        // Two rows with padding after each, to see that rows are found by their stride.
        const int width = int(c.expected.size());
        const qsizetype stride = c.bytes.size() + 5;
        QByteArray data = c.bytes + QByteArray(5, '\x5a');
        data += data;
        const QImage picture = c.layout.toRgb32(reinterpret_cast<const uchar*>(data.constData()), width, 2, stride);
        ASSERT_EQ(picture.size(), QSize(width, 2)) << c.what;
        EXPECT_EQ(picture.format(), QImage::Format_RGB32) << c.what;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < width; ++x)
                EXPECT_EQ(QColor(picture.pixel(x, y)).name().toStdString(), QColor(c.expected[x]).name().toStdString())
                    << c.what << " pixel " << x << "," << y;
    }
}

TEST(PixelLayout, WhatItCannotReadGivesNoPicture)
{
    const uchar bytes[16] = {};
    EXPECT_TRUE((PixelLayout{12, false, 0xf00, 0xf0, 0xf, {}}.toRgb32(bytes, 2, 1, 8).isNull()));
    EXPECT_TRUE((PixelLayout{32, false, 0, 0xff00, 0xff, {}}.toRgb32(bytes, 2, 1, 8).isNull()));
    EXPECT_TRUE((PixelLayout{32, false, 0xff0000, 0xff00, 0xff, {}}.toRgb32(bytes, 4, 1, 8).isNull())) << "row shorter than its pixels";
}

// --- the real grab at every depth an X server offers -----------------------------

// An unmanaged window at the screen's origin, filled with cells of known colours
// through the server's own colour allocation; each cell's expected colour is the
// one the server says it shows (a 16-bit screen cannot show every 24-bit colour).
class ColourCells
{
public:
    static constexpr int Cell = 8;
    static constexpr int Columns = 16;

    explicit ColourCells(Display* dpy)
        : m_dpy(dpy)
    {
        const int screen = DefaultScreen(dpy);
        const Colormap map = DefaultColormap(dpy, screen);
        std::vector<std::array<int, 3>> wanted = {
            {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}, {0, 0, 0}, {255, 255, 0}, {0, 255, 255}, {255, 0, 255},
            {1, 2, 3}, {3, 128, 254}, {127, 128, 129}, {200, 100, 50}, {17, 34, 51}, {250, 5, 130}, {64, 192, 96}, {254, 254, 1},
        };
        for (int i = 0; i < 32; ++i) // grey and colour ramps
            wanted.push_back({i * 8, 255 - i * 8, (i * 37) & 255});
        const int rows = (int(wanted.size()) + Columns - 1) / Columns;
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        attributes.background_pixel = BlackPixel(dpy, screen);
        attributes.event_mask = ExposureMask | StructureNotifyMask;
        m_window = XCreateWindow(dpy, RootWindow(dpy, screen), 0, 0, Columns * Cell, unsigned(rows * Cell), 0, CopyFromParent,
                                 InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);
        XMapRaised(dpy, m_window);
        XEvent e;
        XWindowEvent(dpy, m_window, ExposureMask, &e); // mapped and shown
        GC gc = XCreateGC(dpy, m_window, 0, nullptr);
        for (size_t i = 0; i < wanted.size(); ++i) {
            XColor c{};
            c.red = quint16(wanted[i][0] * 257);
            c.green = quint16(wanted[i][1] * 257);
            c.blue = quint16(wanted[i][2] * 257);
            c.flags = DoRed | DoGreen | DoBlue;
            if (!XAllocColor(dpy, map, &c))
                continue; // a full colour map: that cell stays out
            XSetForeground(dpy, gc, c.pixel);
            const QRect cell((int(i) % Columns) * Cell, (int(i) / Columns) * Cell, Cell, Cell);
            XFillRectangle(dpy, m_window, gc, cell.x(), cell.y(), unsigned(Cell), unsigned(Cell));
            m_cells.push_back({cell, qRgb(c.red >> 8, c.green >> 8, c.blue >> 8)});
        }
        XFreeGC(dpy, gc);
        XSync(dpy, False);
    }
    ~ColourCells()
    {
        XDestroyWindow(m_dpy, m_window);
        XSync(m_dpy, False);
    }

    // Cells whose pixels in `picture` are not exactly the expected colour.
    QStringList wrongCells(const QImage& picture) const
    {
        QStringList wrong;
        for (const auto& [cell, colour] : m_cells) {
            for (int y = cell.top(); y <= cell.bottom(); ++y)
                for (int x = cell.left(); x <= cell.right(); ++x) {
                    const QRgb got = picture.pixel(x, y);
                    if ((got & RGB_MASK) != (colour & RGB_MASK)) {
                        wrong << QStringLiteral("(%1,%2) %3 instead of %4").arg(x).arg(y).arg(QColor(got).name(), QColor(colour).name());
                        y = cell.bottom() + 1;
                        break;
                    }
                }
        }
        return wrong;
    }
    size_t cellCount() const { return m_cells.size(); }

private:
    Display* m_dpy;
    Window m_window = 0;
    std::vector<std::pair<QRect, QRgb>> m_cells;
};

// Runs on this test's display; ScreenGrabAtDepth runs it again on servers of other depths.
TEST(ScreenGrabOnX, EveryColourOfTheScreenComesThroughGrabAndFrozenCopy)
{
    // A connection of the test's own draws (Qt reads the events of its own one).
    const std::unique_ptr<Display, int (*)(Display*)> own(XOpenDisplay(nullptr), XCloseDisplay);
    ASSERT_TRUE(own);
    Display* dpy = own.get();
    QScreen* screen = QGuiApplication::primaryScreen();
    const ColourCells cells(dpy);
    ASSERT_GE(cells.cellCount(), 16u);

    const QImage grabbed = ScreenGrab::grab(screen, screen->size());
    ASSERT_EQ(grabbed.size(), screen->size());
    EXPECT_EQ(cells.wrongCells(grabbed).join("; ").toStdString(), "") << "grab at depth " << DefaultDepth(dpy, DefaultScreen(dpy));

    const unsigned long frozen = ScreenGrab::freeze(screen, screen->size());
    ASSERT_NE(frozen, 0u);
    const QImage fetched = ScreenGrab::fetch(frozen, screen, screen->size());
    ScreenGrab::release(0, frozen);
    ASSERT_EQ(fetched.size(), screen->size()) << "the capture's picture";
    EXPECT_EQ(cells.wrongCells(fetched).join("; ").toStdString(), "") << "frozen copy at depth " << DefaultDepth(dpy, DefaultScreen(dpy));
}

struct DepthCase {
    int depth;
    bool sharedMemory;
};

void PrintTo(const DepthCase& c, std::ostream* os)
{
    *os << c.depth << (c.sharedMemory ? " bits" : " bits without shared memory");
}

class ScreenGrabAtDepth : public ::testing::TestWithParam<DepthCase>
{
protected:
    void TearDown() override
    {
        server.kill();
        server.waitForFinished(5000);
    }
    QProcess server;
};

TEST_P(ScreenGrabAtDepth, TheGrabTestPassesThere)
{
    const DepthCase c = GetParam();
    QStringList args = {"-displayfd", "1", "-screen", "0", QStringLiteral("320x200x%1").arg(c.depth), "-nolisten", "tcp", "-noreset"};
    if (!c.sharedMemory)
        args << "-extension" << "MIT-SHM";
    server.start("Xvfb", args);
    ASSERT_TRUE(server.waitForStarted());
    QByteArray number;
    ASSERT_TRUE(TestSupport::waitUntil([&] {
        number += server.readAllStandardOutput();
        return number.contains('\n');
    }, std::chrono::seconds(20))) << "Xvfb did not start at depth " << c.depth;

    QProcess test;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", ':' + QString::fromLatin1(number.trimmed()));
    env.insert("QT_QPA_PLATFORM", "xcb");
    test.setProcessEnvironment(env);
    test.setProcessChannelMode(QProcess::MergedChannels);
    test.start(QCoreApplication::applicationFilePath(),
               {"--gtest_filter=ScreenGrabOnX.EveryColourOfTheScreenComesThroughGrabAndFrozenCopy"});
    ASSERT_TRUE(test.waitForFinished(60000));
    const QString out = QString::fromLocal8Bit(test.readAll());
    EXPECT_EQ(test.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Depths, ScreenGrabAtDepth,
                         ::testing::Values(DepthCase{16, true}, DepthCase{24, true}, DepthCase{30, true}, DepthCase{8, true},
                                           DepthCase{15, true}, DepthCase{16, false}, DepthCase{24, false},
                                           DepthCase{30, false}),
                         [](const ::testing::TestParamInfo<DepthCase>& info) {
                             return std::to_string(info.param.depth) + (info.param.sharedMemory ? "bit" : "bitWithoutSharedMemory");
                         });

TEST(CaptureOnX, FreezesTheScreenCoversItTakesTheKeyboardAndEndsOnEsc)
{
    QImage pattern(240, 160, QImage::Format_RGB32);
    for (int y = 0; y < pattern.height(); ++y)
        for (int x = 0; x < pattern.width(); ++x)
            pattern.setPixel(x, y, qRgb(255 - x, y, (x ^ y) & 255));
    auto* under = new PatternWindow(pattern);
    under->show();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return under->painted; }));
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return ScreenGrab::grab(screen, screen->size()).copy(pattern.rect()) == pattern; },
                                       std::chrono::seconds(5)));

    QPointer<Screenshot> slot;
    Screenshot* w = Screenshot::showModeless(slot);
    bool firstFrame = false;
    QObject::connect(w, &Screenshot::firstFrameShown, w, [&firstFrame] { firstFrame = true; });
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    EXPECT_EQ(w->geometry(), screen->geometry());
    ASSERT_TRUE(TestSupport::waitUntil([&] { return firstFrame; }));
    delete under; // the picture stays frozen
    EXPECT_EQ(w->Picture.copy(pattern.rect()), pattern) << "the windows on the screen are in the picture";
    ASSERT_TRUE(TestSupport::waitUntil([&] { return ScreenGrab::grab(screen, screen->size()).copy(pattern.rect()) == pattern; },
                                       std::chrono::seconds(5))) << "the capture shows the frozen picture";

    ASSERT_TRUE(TestSupport::waitUntil([&] { return QGuiApplication::focusWindow() == w->windowHandle(); },
                                       std::chrono::seconds(5)));
    ASSERT_TRUE(xdotool({"key", "Escape"}));
    EXPECT_TRUE(TestSupport::waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return slot.isNull();
    }, std::chrono::seconds(5)));
    EXPECT_EQ(ScreenPointer::current(), ScreenPointer::Default);
}

}
