#include "BrowserTestSupport.h"

#include "browser/WebBrowser.h"
#include "platform/AppPath.h"
#include "platform/MsgBox.h"
#include "platform/ProfileFile.h"
#include "settings/Setup.h"
#include "shell/Form1.h"
#include "shell/Module1.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QUuid>
#include <QWindow>

#include <gtest/gtest.h>

#include <csignal>

#include <X11/Xlib.h>

namespace {

const QString Placeholder = "about:请先设置服务器地址!";

class Form1Startup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // A fresh executable path per test keeps the single-instance lock private.
        AppPath::setForTesting(dir.path(), dir.filePath("qarn-" + QUuid::createUuid().toString(QUuid::Id128)));
        previous = MsgBox::setHandler([this](const MsgBox::Request& r) {
            boxes.push_back(r);
            return MsgBox::Ok;
        });
    }
    void TearDown() override
    {
        MsgBox::setHandler(previous);
        AppPath::setForTesting({});
    }

    QString ini() const { return dir.filePath("QARN.ini"); }
    void putIni(const QString& text) const { TestSupport::writeFile(ini(), ProfileFile::toLegacy(text)); }

    QTemporaryDir dir;
    std::vector<MsgBox::Request> boxes;
    MsgBox::Handler previous;
};

TEST_F(Form1Startup, FreshFolderWritesDefaultsAndShowsThePlaceholder)
{
    Form1 form;
    ASSERT_TRUE(form.Form_Load());
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(form.windowTitle(), "QARN");
    EXPECT_EQ(Module1::TrayData().szTip, Module1::PadTip("QARN登录器"));
    EXPECT_EQ(TestSupport::readFile(ini()), ProfileFile::toLegacy("[QARN]\r\nTITLE=QARN\r\nURL=" + Placeholder + "\r\n"));
    EXPECT_EQ(form.setup()->URL->text(), Placeholder);
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.mnuOption->menuAction()->isVisible());
    EXPECT_FALSE(form.mnuTray->menuAction()->isVisible());
    EXPECT_FALSE(form.mnuAutoRun->isChecked());
    EXPECT_TRUE(Module1::Installed());

    bool completed = false;
    QObject::connect(form.WebBrowser1, &WebBrowser::NavigateComplete2, &form, [&] { completed = true; });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return completed; }));
    EXPECT_EQ(form.WebBrowser1->LocationURL(), Placeholder);
    EXPECT_TRUE(form.mnuOption->menuAction()->isVisible()) << "the placeholder is no page of the system";
    Module1::TrayRemove();
}

TEST_F(Form1Startup, ShortAddressIsReplacedInMemoryOnly)
{
    putIni("[QARN]\r\nTitle=演示公司\r\nURL=http://a/\r\nAUTORUN=-1\r\n");
    Form1 form;
    ASSERT_TRUE(form.Form_Load());
    EXPECT_EQ(form.windowTitle(), "演示公司");
    EXPECT_EQ(Module1::TrayData().szTip, Module1::PadTip("演示公司登录器"));
    EXPECT_EQ(form.setup()->URL->text(), Placeholder);
    EXPECT_EQ(ProfileFile::readString(ini(), "QARN", "URL"), "http://a/");
    EXPECT_TRUE(form.mnuAutoRun->isChecked());
    EXPECT_TRUE(form.tryAutoRun->isChecked());
    Module1::TrayRemove();
}

TEST_F(Form1Startup, AutorunNumberOutsideSixteenBitsLeavesTheMarkClear)
{
    putIni("[QARN]\r\nAUTORUN=40000\r\n");
    Form1 form;
    ASSERT_TRUE(form.Form_Load());
    EXPECT_FALSE(form.mnuAutoRun->isChecked());
    EXPECT_FALSE(form.tryAutoRun->isChecked());
    Module1::TrayRemove();
}

TEST_F(Form1Startup, SecondCopyReportsAndStartsNothing)
{
    putIni("[QARN]\r\nTitle=演示\r\n");
    Form1 first;
    ASSERT_TRUE(first.Form_Load());
    const QSystemTrayIcon* icon = Module1::TrayIcon();

    Form1 second;
    EXPECT_FALSE(second.Form_Load());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "演示已经启动，请查看托盘图标！");
    EXPECT_EQ(boxes[0].caption, "QARN平台");
    EXPECT_EQ(boxes[0].buttons, MsgBox::Buttons::Ok);
    EXPECT_FALSE(second.isVisible());
    EXPECT_EQ(Module1::TrayIcon(), icon);
    EXPECT_TRUE(first.isVisible());
    Module1::TrayRemove();
}

TEST_F(Form1Startup, UnreadableSettingsFileIsReportedOnceAndNeverWrittenOver)
{
    // A folder where the settings file should be: there, but it cannot be read.
    ASSERT_TRUE(QDir(dir.path()).mkdir("QARN.ini"));
    QFile probe(ini());
    ASSERT_FALSE(probe.open(QIODevice::ReadOnly));
    Form1 form;
    ASSERT_TRUE(form.Form_Load());
    ASSERT_EQ(boxes.size(), 1u) << "once, however many settings start-up reads";
    EXPECT_TRUE(boxes[0].text.contains(QDir::toNativeSeparators(ini())));
    EXPECT_TRUE(boxes[0].text.contains(probe.errorString())) << boxes[0].text.toStdString();
    EXPECT_EQ(boxes[0].caption, "QARN平台");
    EXPECT_EQ(form.windowTitle(), "QARN") << "the defaults are used";
    EXPECT_EQ(form.setup()->URL->text(), Placeholder);
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(QFileInfo(ini()).isDir()) << "never written over";
    Module1::TrayRemove();
}

TEST_F(Form1Startup, SigtermWhileTheStartUpBoxIsOpenEndsTheStart)
{
    // The box runs a loop of its own before the program's loop has begun: an end
    // asked for then must still end the program, not be lost with that loop.
    ASSERT_TRUE(QDir(dir.path()).mkdir("QARN.ini"));
    MsgBox::setHandler([](const MsgBox::Request&) {
        ::raise(SIGTERM);
        EXPECT_TRUE(TestSupport::waitUntil([] { return !Module1::Installed(); })) << "the signal reaches the event loop";
        return MsgBox::Ok;
    });
    Form1 form;
    EXPECT_FALSE(form.Form_Load());
    EXPECT_FALSE(Module1::Installed());
}

TEST_F(Form1Startup, CloseAndMinimizeOnlyHide)
{
    Form1 form;
    ASSERT_TRUE(form.Form_Load());
    EXPECT_FALSE(form.close());
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(Module1::Installed());

    form.show();
    form.setWindowState(Qt::WindowMinimized);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return !form.isVisible(); }));
    Module1::TrayRemove();
}

TEST_F(Form1Startup, BrowsersFillTheClientAreaBelowTheMenuBarToItsEdges)
{
    // A page in one colour: no strip of the window's own background may show beside it.
    TestSupport::writeFile(dir.filePath("red.html"), BrowserTest::colourPage("#ff0000"));
    putIni("[QARN]\r\nURL=" + QUrl::fromLocalFile(dir.filePath("red.html")).toString() + "\r\n");
    Form1 form;
    ASSERT_TRUE(form.Form_Load());
    ASSERT_TRUE(TestSupport::waitUntil([&] { return form.WebBrowser1->hasDocument() && form.windowHandle()->isExposed(); }));
    const struct { QSize size; bool menuBar; } cases[] = {
        {{800, 600}, true},
        {{431, 300}, true},
        {{800, 600}, false}, // the working layout has no menu bar
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height() << " menu bar " << c.menuBar);
        form.menuBar()->setVisible(c.menuBar);
        form.resize(c.size);
        QWidget* client = form.centralWidget();
        ASSERT_TRUE(TestSupport::waitUntil([&] { return client->size() == form.size() - QSize(0, c.menuBar ? form.menuBar()->height() : 0); }));
        EXPECT_TRUE(TestSupport::waitUntil([&] { return form.WebBrowser1->geometry() == client->rect(); }))
            << form.WebBrowser1->width() << "x" << form.WebBrowser1->height();
        EXPECT_EQ(form.WebBrowser2->geometry(), form.WebBrowser1->geometry());
        EXPECT_EQ(form.WebBrowser1->mapTo(&form, QPoint(0, 0)).y(), c.menuBar ? form.menuBar()->height() : 0);
        // What the screen shows at the client area's corners is the page.
        const QPoint corners[] = {{0, 0}, {client->width() - 1, 0}, {0, client->height() - 1}, {client->width() - 1, client->height() - 1}};
        for (const QPoint& corner : corners) {
            EXPECT_TRUE(TestSupport::waitUntil([&] { return BrowserTest::shownColour(client, corner) == QColor(Qt::red); }))
                << corner.x() << "," << corner.y() << " shows " << BrowserTest::shownColour(client, corner).name().toStdString();
        }
    }
    Module1::TrayRemove();
}

TEST_F(Form1Startup, TrayTipShowsTheTextCutToSixtyFourCharactersWithoutThePadding)
{
    Form1 form;
    ASSERT_TRUE(form.Form_Load());
    ASSERT_TRUE(Module1::TrayIcon());
    EXPECT_EQ(Module1::TrayIcon()->toolTip(), "QARN登录器");
    const struct { QString text; QString shown; } cases[] = {
        {"演示公司 - 来消息了", "演示公司 - 来消息了"},
        {QString(64, u'x') + "ABCDEF", QString(64, u'x')},
        {"", ""},
    };
    for (const auto& c : cases) {
        Module1::TraySetTip(c.text);
        EXPECT_EQ(Module1::TrayIcon()->toolTip(), c.shown) << c.text.toStdString();
        EXPECT_EQ(Module1::TrayData().szTip, Module1::PadTip(c.text)) << "the record itself keeps its 64 characters";
    }
    Module1::TrayRemove();
}

TEST_F(Form1Startup, LoginPageSwitchesToTheWorkingLayoutOnce)
{
    QDir(dir.path()).mkpath("Admin");
    TestSupport::writeFile(dir.filePath("Admin/Login.aspx"), "<html><title>login</title><body>login</body></html>");
    const QString url = QUrl::fromLocalFile(dir.filePath("Admin/Login.aspx")).toString();
    putIni("[QARN]\r\nURL=" + url + "\r\n");
    Form1 form;
    ASSERT_TRUE(form.Form_Load());
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !form.mnuOption->menuAction()->isVisible(); }));
    EXPECT_FALSE(form.mnuAbout->isVisible());
    EXPECT_TRUE(TestSupport::waitUntil([&] { return form.isMaximized(); }));
    EXPECT_EQ(ProfileFile::readString(ini(), "QARN", "URL"), url);

    // Once switched, later navigations never resize the window again.
    form.showNormal();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !form.isMaximized(); }));
    form.resize(500, 400);
    form.WebBrowser1->Navigate2(url);
    bool completed = false;
    QObject::connect(form.WebBrowser1, &WebBrowser::NavigateComplete2, &form, [&] { completed = true; });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return completed; }));
    EXPECT_FALSE(form.isMaximized());
    Module1::TrayRemove();
}

TEST_F(Form1Startup, QuitAppRemovesTheIconAtOnceAndEndsHalfASecondLater)
{
    Form1 form;
    ASSERT_TRUE(form.Form_Load());
    QElapsedTimer clock;
    clock.start();
    form.QuitApp();
    EXPECT_FALSE(Module1::Installed());
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(form.Timer1.isActive());
    QApplication::exec(); // returns when the exit timer ends the run
    EXPECT_GE(clock.elapsed(), 450);
    EXPECT_LT(clock.elapsed(), 3000);
}

TEST_F(Form1Startup, TrayHostRestartBringsBackTheWindowIconAndPlainTip)
{
    // The tray host of this display only (the selection owner's client): other
    // desktops on the machine keep theirs.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || QStandardPaths::findExecutable("trayer").isEmpty())
        GTEST_SKIP() << "needs X11 and the trayer tray host";
    Display* dpy = x11->display();
    const Atom selection = XInternAtom(dpy, QByteArray("_NET_SYSTEM_TRAY_S" + QByteArray::number(DefaultScreen(dpy))).constData(), False);
    const auto owner = [&] { return XGetSelectionOwner(dpy, selection); };
    if (!TestSupport::waitUntil([&] { return owner() != None; }, std::chrono::seconds(5)))
        GTEST_SKIP() << "no tray host on this display";
    putIni("[QARN]\r\nTitle=演示\r\n");
    Form1 form;
    ASSERT_TRUE(form.Form_Load());
    form.hide(); // a paint of the window would restore the normal icon and tip by itself
    Module1::TraySetIcon(form.Picture2);
    ASSERT_EQ(Module1::TrayData().szTip, Module1::PadTip("演示登录器"));

    XKillClient(dpy, owner());
    XSync(dpy, False);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return owner() == None; }));
    // Detached with every inherited descriptor closed, so that the test runner,
    // which waits for its pipes to close, does not wait for the new tray host.
    ASSERT_TRUE(QProcess::startDetached("bash", {"-c", "for fd in $(ls /proc/$$/fd); do [ \"$fd\" -gt 2 ] && eval \"exec $fd>&-\"; done; "
                                                   "exec trayer --edge bottom --align right --widthtype pixel --width 200 "
                                                   "--heighttype pixel --height 24 </dev/null >/dev/null 2>&1"}));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return owner() != None; })) << "the new tray host never took over";
    ASSERT_TRUE(TestSupport::waitUntil([] { return Module1::TrayData().szTip == Module1::PadTip("QARN"); }));
    EXPECT_EQ(Module1::TrayData().hIcon.pixmap(22).toImage(), form.windowIcon().pixmap(22).toImage());
    EXPECT_NE(Module1::TrayData().hIcon.pixmap(22).toImage(), form.Picture2.icon.pixmap(22).toImage());
    EXPECT_TRUE(Module1::TrayIcon()->isVisible());
    Module1::TrayRemove();
}

}
