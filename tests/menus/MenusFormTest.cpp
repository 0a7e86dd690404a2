// The menu handlers and the settings dialog inside a real main window.
#include "BrowserTestSupport.h"

#include "browser/WebBrowser.h"
#include "platform/AppPath.h"
#include "platform/Autostart.h"
#include "platform/MsgBox.h"
#include "platform/NameCache.h"
#include "platform/ProfileFile.h"
#include "settings/About.h"
#include "settings/AppKey.h"
#include "settings/Ini.h"
#include "settings/Setup.h"
#include "shell/Form1.h"
#include "shell/Module1.h"
#include "support/TestSupport.h"

#include "ExecLine.h"
#include "LocalPage.h"
#include "ScopedEnv.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QWindow>
#include <QTest>

#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace {

class MenusFormTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The browsers' profile and caches stay inside this test process.
        static QTemporaryDir data;
        qputenv("XDG_DATA_HOME", data.filePath("data").toUtf8());
        qputenv("XDG_CACHE_HOME", data.filePath("cache").toUtf8());
    }

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(page.isListening());
        // A program folder with blanks and a shell character; its own executable
        // path also keeps the single-instance lock private to this test.
        folder = dir.filePath("程序 目录 $x");
        ASSERT_TRUE(QDir().mkpath(folder));
        AppPath::setForTesting(folder, folder + "/qarn");
        previousHandler = MsgBox::setHandler([this](const MsgBox::Request& r) {
            asked.push_back(r);
            return answer;
        });
        form = std::make_unique<Form1>();
        ASSERT_TRUE(form->Form_Load());
        ASSERT_TRUE(Module1::Installed());
    }

    void TearDown() override
    {
        if (form) {
            form->Timer1.stop(); // no process exit inside the test run
            Module1::TrayRemove();
            form.reset();
        }
        MsgBox::setHandler(previousHandler);
        AppPath::setForTesting({});
    }

    ::Setup* setup() const { return form->setup(); }
    QString ini() const { return INI::IniFilePath(AppKey); }
    std::optional<QString> stored(const char* key) const { return ProfileFile::readString(ini(), "QARN", key); }
    bool visibleIn(QWidget* w) const { return w->isVisibleTo(form.get()); }
    bool requested(const QString& target) const { return page.requests().contains(target); }
    // The colour the screen shows in the middle of the main window's client area.
    QColor shownInTheWindow() const
    {
        const QWidget* client = form->centralWidget();
        return BrowserTest::shownColour(client, client->rect().center());
    }
    bool shows(const QColor& colour) const
    {
        return TestSupport::waitUntil([&] { return form->windowHandle()->isExposed() && shownInTheWindow() == colour; });
    }

    QTemporaryDir dir;
    ScopedEnv config{"XDG_CONFIG_HOME", dir.filePath("config").toUtf8()};
    LocalPage page;
    QString folder;
    MsgBox::Handler previousHandler;
    std::vector<MsgBox::Request> asked;
    MsgBox::Result answer = MsgBox::No;
    std::unique_ptr<Form1> form;
};

TEST_F(MenusFormTest, SavingWhileTheSecondBrowserIsInFrontBringsTheFirstBackWithTheAddress)
{
    form->WebBrowser1->hide();
    form->WebBrowser2->show();
    // Hidden once it is on the screen, as a user hides it: unmapped before the
    // window manager has taken it, the window can stay off the screen for good.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return form->windowHandle()->isExposed(); }));
    form->hide();

    form->trySetup->trigger();
    ASSERT_TRUE(setup()->isVisible());
    EXPECT_EQ(setup()->URL->text(), "http://"); // a fresh settings file holds the placeholder
    setup()->URL->clear();
    QTest::keyClicks(setup()->URL, page.hostAndPath("/saved?bg=ff0000"));
    QTest::mouseClick(setup()->Command1, Qt::LeftButton);

    EXPECT_FALSE(setup()->isVisible());
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(visibleIn(form->WebBrowser1));
    EXPECT_FALSE(visibleIn(form->WebBrowser2));
    EXPECT_EQ(stored("URL"), page.url("/saved?bg=ff0000"));
    EXPECT_TRUE(TestSupport::waitUntil([&] { return requested("/saved?bg=ff0000"); }));
    EXPECT_TRUE(shows(Qt::red)) << shownInTheWindow().name().toStdString();
}

TEST_F(MenusFormTest, SavingBringsAMinimizedWindowBackOnTheScreen)
{
    ASSERT_TRUE(TestSupport::waitUntil([&] { return form->windowHandle()->isExposed(); }));
    form->setWindowState(Qt::WindowMinimized);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !form->isVisible(); })); // minimizing hides it

    form->trySetup->trigger();
    setup()->URL->setText(page.url("/saved?bg=0000ff"));
    QTest::mouseClick(setup()->Command1, Qt::LeftButton);

    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->windowState() & Qt::WindowMinimized);
    EXPECT_TRUE(shows(Qt::blue)) << "the window shows the saved address's page: " << shownInTheWindow().name().toStdString();
}

TEST_F(MenusFormTest, ExitAsksAndOnlyYesQuits)
{
    struct Case { QAction* Form1::*item; MsgBox::Result answer; };
    const Case cases[] = {{&Form1::mnuExit, MsgBox::No}, {&Form1::mnuExit1, MsgBox::No},
                          {&Form1::mnuExit, MsgBox::Yes}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer == MsgBox::Yes ? "Yes" : "No");
        asked.clear();
        answer = c.answer;
        (form.get()->*c.item)->trigger();

        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].text, "确认要退出吗？");
        EXPECT_EQ(asked[0].buttons, MsgBox::Buttons::YesNo);
        EXPECT_EQ(asked[0].icon, MsgBox::Icon::Question);
        EXPECT_EQ(asked[0].caption, "QARN平台");
        const bool yes = c.answer == MsgBox::Yes;
        EXPECT_EQ(Module1::Installed(), !yes); // the tray icon goes at once
        EXPECT_EQ(form->isVisible(), !yes);
        EXPECT_EQ(form->Timer1.isActive(), yes); // ends the process on its first tick
        EXPECT_EQ(form->Timer1.interval(), 500);
    }
}

TEST_F(MenusFormTest, ExitConfirmedFromTheMenuBarQuitsToo)
{
    answer = MsgBox::Yes;
    form->mnuExit1->trigger();
    EXPECT_FALSE(Module1::Installed());
    EXPECT_TRUE(form->Timer1.isActive());
}

TEST_F(MenusFormTest, HideKeepsTheTrayIcon)
{
    form->mnuHide->trigger();
    EXPECT_FALSE(form->isVisible());
    ASSERT_TRUE(Module1::Installed());
    EXPECT_TRUE(Module1::TrayIcon()->isVisible());
}

TEST_F(MenusFormTest, ShowMaximizesEvenBeforeTheWorkingLayout)
{
    form->mnuHide->trigger();
    form->mnuShow->trigger();
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->windowState() & Qt::WindowMaximized);
    EXPECT_TRUE(form->mnuOption->menuAction()->isVisible()); // still the first layout
}

TEST_F(MenusFormTest, ReloginShowsTheFirstBrowserInFrontOfTheSecond)
{
    // The working page (blue) is in WebBrowser2, the login page (red) comes in WebBrowser1.
    form->WebBrowser1->hide();
    form->WebBrowser2->show();
    ASSERT_TRUE(BrowserTest::load(*form->WebBrowser2, page.url("/work?bg=0000ff")));
    ASSERT_TRUE(shows(Qt::blue)) << shownInTheWindow().name().toStdString();
    setup()->URL->setText(page.url("/relogin?bg=ff0000"));
    form->hide();
    const int flushes = NameCache::flushCount();

    form->tryRefresh->trigger();

    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(NameCache::flushCount(), flushes + 1);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return requested("/relogin?bg=ff0000"); }));
    // Both stay visible; the login page is the one on the screen.
    EXPECT_TRUE(visibleIn(form->WebBrowser1));
    EXPECT_TRUE(visibleIn(form->WebBrowser2));
    EXPECT_TRUE(shows(Qt::red)) << shownInTheWindow().name().toStdString();
    EXPECT_FALSE(stored("URL") == page.url("/relogin?bg=ff0000")); // re-login saves nothing
}

TEST_F(MenusFormTest, AutorunFromEitherMenuTogglesTheEntryTheMarksAndTheSetting)
{
    struct Step { QAction* Form1::*item; bool on; const char* line; };
    const Step steps[] = {{&Form1::mnuAutoRun, true, "AUTORUN=-1\r\n"},
                          {&Form1::tryAutoRun, false, "AUTORUN= 0\r\n"},
                          {&Form1::tryAutoRun, true, "AUTORUN=-1\r\n"},
                          {&Form1::mnuAutoRun, false, "AUTORUN= 0\r\n"},
                          {&Form1::mnuAutoRun, true, "AUTORUN=-1\r\n"}};
    int n = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(++n);
        (form.get()->*s.item)->trigger();
        EXPECT_EQ(form->mnuAutoRun->isChecked(), s.on);
        EXPECT_EQ(form->tryAutoRun->isChecked(), s.on);
        EXPECT_EQ(QDir(Autostart::folder()).entryList(QDir::Files), s.on ? QStringList{"QARN.desktop"} : QStringList{});
        EXPECT_TRUE(TestSupport::readFile(ini()).contains(s.line));
    }
    // The entry starts this program's full path, blanks and all.
    const std::optional<QString> exec = ExecLine::value(TestSupport::readFile(Autostart::entryPath("QARN")), "Exec");
    ASSERT_TRUE(exec);
    EXPECT_EQ(ExecLine::parse(*exec), QStringList{folder + "/qarn"});
}

TEST_F(MenusFormTest, AutorunWithAnUnusableFolderStillTogglesMarksAndSetting)
{
    const QString file = dir.filePath("a-file");
    TestSupport::writeFile(file, "x");
    const QString withFile = dir.filePath("cfg");
    ASSERT_TRUE(QDir().mkpath(withFile));
    TestSupport::writeFile(withFile + "/autostart", "x");
    for (const QString& config : QStringList{file + "/config", withFile}) {
        SCOPED_TRACE(config.toStdString());
        ScopedEnv broken("XDG_CONFIG_HOME", config.toUtf8());
        for (bool on : {true, false}) {
            form->mnuAutoRun->trigger();
            EXPECT_EQ(form->mnuAutoRun->isChecked(), on);
            EXPECT_EQ(form->tryAutoRun->isChecked(), on);
            EXPECT_TRUE(TestSupport::readFile(ini()).contains(on ? "AUTORUN=-1\r\n" : "AUTORUN= 0\r\n"));
        }
    }
    EXPECT_EQ(TestSupport::readFile(file), "x");
    // Nothing else broke: the other items still work.
    form->mnuSetup->trigger();
    EXPECT_TRUE(setup()->isVisible());
    EXPECT_TRUE(Module1::Installed());
}

TEST_F(MenusFormTest, SettingsAndAboutOpenFromTheMenus)
{
    for (QAction* item : {form->mnuSetup, form->trySetup}) {
        item->trigger();
        EXPECT_TRUE(setup()->isVisible());
        EXPECT_FALSE(setup()->isModal());
        QTest::mouseClick(setup()->Command2, Qt::LeftButton);
        EXPECT_FALSE(setup()->isVisible());
    }

    form->mnuAbout->trigger();
    About* box = form->about();
    EXPECT_TRUE(box->isVisible());
    QTest::mouseClick(box->Command1, Qt::LeftButton);
    EXPECT_FALSE(box->isVisible());
    form->mnuAbout->trigger();
    EXPECT_EQ(form->about(), box); // loaded once, only hidden in between
    EXPECT_TRUE(box->isVisible());
}

TEST_F(MenusFormTest, SettingsDialogIsCentredOnTheMainWindow)
{
    ASSERT_TRUE(TestSupport::waitUntil([&] { return form->isVisible() && form->windowHandle()->isExposed(); }));
    form->mnuSetup->trigger();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return setup()->windowHandle() && setup()->windowHandle()->isExposed(); }));
    // Within a window frame's difference.
    const QPoint offset = setup()->frameGeometry().center() - form->frameGeometry().center();
    EXPECT_LE(offset.manhattanLength(), 40) << offset.x() << "," << offset.y();
}

TEST_F(MenusFormTest, AwkwardInputIsSavedOpenedAndReopened)
{
    struct Case { const char* name; QString path, title; };
    const Case cases[] = {
        {"blanks", "/a b c", "T"},
        {"2,000 characters", "/" + QString(2000 - page.url("/").size(), u'x'), "T"},
        {"empty title", "/empty-title", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form->trySetup->trigger();
        setup()->Title->setText(c.title);
        setup()->URL->setText(page.url(c.path));
        QTest::keyClick(setup()->URL, Qt::Key_Return);
        EXPECT_FALSE(setup()->isVisible());
        EXPECT_EQ(stored("URL"), page.url(c.path));
        EXPECT_EQ(stored("Title"), c.title);
        const QString target = QString::fromLatin1(QUrl(page.url(c.path)).toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority));
        EXPECT_TRUE(TestSupport::waitUntil([&] { return requested(target); })) << target.toStdString();

        form->trySetup->trigger();
        EXPECT_EQ(setup()->URL->text(), page.url(c.path));
        EXPECT_EQ(setup()->Title->text(), c.title);
        QTest::mouseClick(setup()->Command2, Qt::LeftButton);
    }
    EXPECT_EQ(INI::ReadIniString(AppKey, "TITLE", "QARN"), "QARN"); // what the next start reads
}

}
