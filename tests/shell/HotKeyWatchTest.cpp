// The capture hot key on the test desktop: keys pressed through the X server
// (XTest), seen by the main window's raw-key watch.
#include "capture/Screenshot.h"
#include "platform/AppPath.h"
#include "platform/KeyState.h"
#include "platform/MsgBox.h"
#include "shell/Form1.h"
#include "support/TestSupport.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

// Last: Xlib's macros (None, Bool) would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

using TestSupport::waitUntil;

// Presses and releases keys through the X server, as a keyboard would.
class Keys
{
public:
    Keys() : m_dpy(XOpenDisplay(nullptr)) {}
    ~Keys()
    {
        if (!m_dpy)
            return;
        for (KeySym sym : {XK_Super_L, XK_Super_R, XK_Shift_L})
            send({{sym, false}});
        XCloseDisplay(m_dpy);
    }
    bool ok() const
    {
        int ev, err, major, minor;
        return m_dpy && XTestQueryExtension(m_dpy, &ev, &err, &major, &minor);
    }
    // All in one go: the server gets them back to back.
    void send(std::initializer_list<std::pair<KeySym, bool>> moves)
    {
        for (const auto& [sym, down] : moves)
            XTestFakeKeyEvent(m_dpy, XKeysymToKeycode(m_dpy, sym), down, CurrentTime);
        XSync(m_dpy, False);
    }

private:
    Display* m_dpy;
};

class HotKeyWatch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!KeyState::watcher())
            GTEST_SKIP() << "the X server reports no raw key events";
        ASSERT_TRUE(keys.ok()) << "needs XTest on the test desktop";
        ASSERT_TRUE(dir.isValid());
        AppPath::setForTesting(dir.path(), dir.filePath("qarn-" + QUuid::createUuid().toString(QUuid::Id128)));
        previous = MsgBox::setHandler([](const MsgBox::Request&) { return MsgBox::Ok; });
        form = std::make_unique<Form1>();
        ASSERT_TRUE(form->Form_Load());
    }
    void TearDown() override
    {
        if (form) {
            if (Screenshot* c = form->capture())
                c->Form_KeyPress(27);
            form.reset();
            MsgBox::setHandler(previous);
        }
        AppPath::setForTesting({});
    }

    Keys keys;
    QTemporaryDir dir;
    MsgBox::Handler previous;
    std::unique_ptr<Form1> form;
};

TEST_F(HotKeyWatch, NothingTicksWhileNoKeyIsHeld)
{
    // Hidden in the tray with nothing happening, the client has no timer to serve.
    form->hide();
    EXPECT_FALSE(form->Timer3.isActive());
    keys.send({{XK_Shift_L, true}});
    keys.send({{XK_Shift_L, false}});
    keys.send({{XK_Super_L, true}});
    keys.send({{XK_Super_L, false}});
    // Each key alone was seen and started nothing.
    ASSERT_TRUE(waitUntil([] { return KeyState::GetAsyncKeyState(0x5B) == 0; }));
    EXPECT_FALSE(form->Timer3.isActive());
    EXPECT_EQ(form->capture(), nullptr);
}

TEST_F(HotKeyWatch, TapFarShorterThanAPollTickOpensTheCapture)
{
    for (const KeySym super : {XK_Super_L, XK_Super_R}) {
        SCOPED_TRACE(super == XK_Super_L ? "left" : "right");
        // Down and up again within the same few microseconds: no 10 ms poll would see it.
        keys.send({{XK_Shift_L, true}, {super, true}, {super, false}, {XK_Shift_L, false}});
        ASSERT_TRUE(waitUntil([&] { return form->capture() != nullptr; }));
        EXPECT_FALSE(form->Timer3.isActive()) << "nothing is held any more";
        form->capture()->Form_KeyPress(27);
        ASSERT_EQ(form->capture(), nullptr);
    }
}

TEST_F(HotKeyWatch, SuperTappedWhileShiftIsHeldOpensTheCaptureEvenWhenBothMovesWaitedTogether)
{
    keys.send({{XK_Shift_L, true}});
    ASSERT_TRUE(waitUntil([] { return (KeyState::GetAsyncKeyState(0x10) & 0x8000) != 0; }));
    EXPECT_FALSE(form->Timer3.isActive()) << "Shift alone is no reason to poll";
    // This thread is busy in the call while both moves arrive: they wait for it together.
    keys.send({{XK_Super_L, true}, {XK_Super_L, false}});
    ASSERT_TRUE(waitUntil([&] { return form->capture() != nullptr; }));
    keys.send({{XK_Shift_L, false}});
    ASSERT_TRUE(waitUntil([&] { return !form->Timer3.isActive(); }));
}

TEST_F(HotKeyWatch, KeysHeldAcrossEscOpenNoSecondCaptureUntilReleased)
{
    keys.send({{XK_Shift_L, true}, {XK_Super_L, true}});
    ASSERT_TRUE(waitUntil([&] { return form->capture() != nullptr; }));
    QPointer<Screenshot> first = form->capture();
    // Held, the combination keeps bringing the open capture forward.
    EXPECT_TRUE(form->Timer3.isActive());
    first->Form_KeyPress(27);
    ASSERT_EQ(form->capture(), nullptr);

    // Still held: tick after tick, no new capture.
    QSignalSpy ticks(&form->Timer3, &QTimer::timeout);
    ASSERT_TRUE(waitUntil([&] { return ticks.count() >= 20 || form->capture() != nullptr; }));
    EXPECT_EQ(form->capture(), nullptr);

    // Let go: the poll stops; pressing again is a new request.
    keys.send({{XK_Super_L, false}, {XK_Shift_L, false}});
    ASSERT_TRUE(waitUntil([&] { return !form->Timer3.isActive(); }));
    EXPECT_EQ(form->capture(), nullptr);
    keys.send({{XK_Shift_L, true}, {XK_Super_R, true}});
    ASSERT_TRUE(waitUntil([&] { return form->capture() != nullptr; }));
    keys.send({{XK_Super_R, false}, {XK_Shift_L, false}});
    ASSERT_TRUE(waitUntil([&] { return !form->Timer3.isActive(); }));
}

}
