// The X11 stand-ins and the capture window on a real X server (Xvfb with openbox).
#include "capture/Screenshot.h"
#include "platform/KeyState.h"
#include "platform/ScreenGrab.h"
#include "platform/ScreenPointer.h"
#include "support/TestSupport.h"

#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

bool xdotool(const QStringList& args)
{
    return QProcess::execute(QStringLiteral("xdotool"), args) == 0;
}

struct KeyCase {
    const char* keysym;
    int vk;
};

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
