// The main window's handling of its two browsers, against pages of a local
// test server: take-over by WebBrowser2 and its stamp, the new-window rule,
// the error page, the message notice in the tray, script errors, pages closing
// themselves, and the focus walk when the window becomes active again.
#include "BrowserTestSupport.h"

#include "browser/DownloadManager.h"
#include "browser/ErrorPage.h"
#include "browser/NavStamp.h"
#include "browser/WebBrowser.h"
#include "platform/AppPath.h"
#include "platform/MsgBox.h"
#include "platform/NameCache.h"
#include "platform/ProfileFile.h"
#include "popup/NewWindow.h"
#include "settings/Setup.h"
#include "shell/Form1.h"
#include "shell/Module1.h"

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

using BrowserTest::focusedLevel;
using BrowserTest::js;
using TestSupport::waitUntil;

namespace {

QList<NewWindow*> popups()
{
    QList<NewWindow*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<NewWindow*>(w))
            out << p;
    return out;
}

class Form1BrowsersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(server.start());
        AppPath::setForTesting(dir.path(), dir.filePath("qarn-" + QUuid::createUuid().toString(QUuid::Id128)));
        previousBox = MsgBox::setHandler([this](const MsgBox::Request& r) {
            boxes.push_back(r);
            return MsgBox::Ok;
        });
        DownloadManager::askSavePath = [](const QString&) { return QString(); };
    }
    void TearDown() override
    {
        for (NewWindow* p : popups())
            delete p;
        Module1::TrayRemove(); // while the form, the tray icon's owner, still exists
        form.reset();
        MsgBox::setHandler(previousBox);
        AppPath::setForTesting({});
        DownloadManager::askSavePath = nullptr;
    }

    // Starts the main window on the given page of the server as configured address.
    // A page that closes itself while loading stops its own load: then only its address counts.
    void start(const QString& path, bool waitLoaded = true)
    {
        configured = server.address(path);
        TestSupport::writeFile(dir.filePath("QARN.ini"),
                               ProfileFile::toLegacy("[QARN]\r\nTitle=演示公司\r\nURL=" + configured + "\r\n"));
        form = std::make_unique<Form1>();
        ASSERT_TRUE(form->Form_Load());
        ASSERT_TRUE(waitUntil([&] {
            return (form->WebBrowser1->hasDocument() || !waitLoaded) && form->WebBrowser1->LocationURL() == configured;
        }))
            << form->WebBrowser1->hasDocument() << " " << form->WebBrowser1->LocationURL().toStdString();
    }

    // Shows WebBrowser1 alone, as after start-up, and loads a page into it.
    void showInWebBrowser1(const QString& address)
    {
        form->WebBrowser2->hide();
        form->WebBrowser1->show();
        ASSERT_TRUE(BrowserTest::load(*form->WebBrowser1, address));
    }

    QTemporaryDir dir;
    TestHttpServer server;
    std::unique_ptr<Form1> form;
    QString configured;
    std::vector<MsgBox::Request> boxes;
    MsgBox::Handler previousBox;
};

const QRegularExpression Stamp(QStringLiteral("^\\d{14}$"));

TEST_F(Form1BrowsersTest, LoginPageHandsOverToWebBrowser2WhichStampsEveryNavigation)
{
    // The login page opens the working page and closes itself, as the web system does.
    server.page("/login", BrowserTest::pageWithElements(
                              9, "addEventListener('load', function () { window.open('/main?user=a'); window.close(); });"));
    server.page("/main", "<!DOCTYPE html><title>OA</title><iframe src=/inner></iframe>"
                         "<form id=f method=post action=/post><input name=subject value='周报'></form>");
    server.page("/inner", "<!DOCTYPE html><title>inner</title>");
    server.page("/post", "<!DOCTYPE html><title>posted</title>");
    start("/login", false);
    ASSERT_TRUE(waitUntil([&] { return form->WebBrowser2->hasDocument() && server.requests("/inner").size() == 1; }));
    EXPECT_TRUE(form->WebBrowser2->isVisibleTo(form.get()));
    EXPECT_FALSE(form->WebBrowser1->isVisibleTo(form.get()));
    EXPECT_TRUE(form->WebBrowser2->RegisterAsBrowser());
    EXPECT_TRUE(form->WebBrowser2->Silent());
    EXPECT_TRUE(popups().isEmpty());
    // The login page is still there, hidden; its window.close ended nothing.
    EXPECT_EQ(form->WebBrowser1->LocationURL(), configured);
    EXPECT_FALSE(form->Timer1.isActive());

    const TestHttpServer::Request main = server.requests("/main").first();
    EXPECT_EQ(main.query.queryItemValue("user"), "a");
    EXPECT_TRUE(Stamp.match(main.query.queryItemValue("DOA")).hasMatch()) << main.query.toString().toStdString();
    EXPECT_TRUE(Stamp.match(server.requests("/inner").first().query.queryItemValue("DOA")).hasMatch());
    EXPECT_TRUE(form->WebBrowser2->LocationURL().contains("user=a&DOA=")) << form->WebBrowser2->LocationURL().toStdString();
    EXPECT_TRUE(server.requests("/login").first().query.isEmpty()) << "WebBrowser1's navigations carry no stamp";
    // The hidden login page can still be navigated (as a re-login does).
    EXPECT_TRUE(BrowserTest::load(*form->WebBrowser1, configured + "?again=1"));
    EXPECT_EQ(server.requests("/login").size(), 2);

    // A form post from WebBrowser2 arrives with its fields.
    js(*form->WebBrowser2, "HTMLFormElement.prototype.submit.call(document.getElementById('f'))");
    ASSERT_TRUE(waitUntil([&] { return !server.requests("/post").isEmpty(); }));
    const TestHttpServer::Request post = server.requests("/post").first();
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(post.form().queryItemValue("subject", QUrl::FullyDecoded), "周报");
    EXPECT_TRUE(Stamp.match(post.query.queryItemValue("DOA")).hasMatch());

    // The working page closing itself ends the program.
    ASSERT_TRUE(waitUntil([&] { return form->WebBrowser2->hasDocument() && form->WebBrowser2->LocationURL().contains("/post"); }));
    js(*form->WebBrowser2, "window.close()");
    EXPECT_TRUE(waitUntil([&] { return form->Timer1.isActive(); }));
    EXPECT_FALSE(Module1::Installed());
    form->Timer1.stop();
}

TEST_F(Form1BrowsersTest, NewWindowGoesToAPopupFromBiggerPagesElsewhereOtherwiseToWebBrowser2)
{
    server.page("/target", "<!DOCTYPE html><title>target</title>");
    const QByteArray open = "window.open('/target');";
    server.page("/entry", BrowserTest::pageWithElements(20));
    server.page("/six", BrowserTest::pageWithElements(6, open));
    server.page("/five", BrowserTest::pageWithElements(5, open));
    start("/entry");
    server.page("/entry", BrowserTest::pageWithElements(20, open));
    const struct { const char* path; bool popup; } cases[] = {
        {"/six", true},
        {"/five", false},
        {"/entry", false}, // the configured address itself, however big
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        form->WebBrowser2->Navigate2("about:");
        const int before = server.requests("/target").size();
        form->WebBrowser2->hide();
        form->WebBrowser1->show();
        form->WebBrowser1->Navigate2(server.address(c.path));
        ASSERT_TRUE(waitUntil([&] { return server.requests("/target").size() > before; }));
        if (c.popup) {
            ASSERT_EQ(popups().size(), 1);
            NewWindow* p = popups().first();
            EXPECT_TRUE(waitUntil([&] { return p->isVisible() && p->WebBrowser1->LocationURL() == server.address("/target"); }));
            EXPECT_TRUE(form->WebBrowser1->isVisibleTo(form.get()));
            EXPECT_FALSE(form->WebBrowser2->isVisibleTo(form.get()));
            delete p;
        } else {
            EXPECT_TRUE(popups().isEmpty());
            EXPECT_TRUE(waitUntil([&] { return form->WebBrowser2->LocationURL().startsWith(server.address("/target?DOA=")); }));
            EXPECT_TRUE(form->WebBrowser2->isVisibleTo(form.get()));
            EXPECT_FALSE(form->WebBrowser1->isVisibleTo(form.get()));
        }
    }
}

TEST_F(Form1BrowsersTest, FailedNavigationShowsTheErrorPageInWebBrowser1)
{
    server.page("/entry", "<!DOCTYPE html><title>entry</title>");
    server.route("/missing", {404, "<!DOCTYPE html><title>404</title>"});
    start("/entry");
    const QString unreachable = QStringLiteral("http://127.0.0.1:%1/oa").arg(TestHttpServer::closedPort());
    const struct { QString address; bool inWebBrowser2; } cases[] = {
        {server.address("/missing"), false},
        {unreachable, false},
        // An apostrophe survives in the address: unescaped it would end the attribute.
        {server.address("/it's'id='inj"), false},
        {server.address("/missing?from=2"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        WebBrowser* failing = c.inWebBrowser2 ? form->WebBrowser2 : form->WebBrowser1;
        form->WebBrowser1->setVisible(!c.inWebBrowser2);
        form->WebBrowser2->setVisible(c.inWebBrowser2);
        const int flushes = NameCache::flushCount();
        QSignalSpy errors(failing, &WebBrowser::NavigateError);
        QSignalSpy shown(form->WebBrowser1, &WebBrowser::NavigateComplete2);
        failing->Navigate2(c.address);
        ASSERT_TRUE(waitUntil([&] { return errors.count() == 1; }));
        const QString failed = errors.at(0).at(0).toString();
        const QString page = ErrorPage::address(failed, configured);
        ASSERT_TRUE(waitUntil([&] { return !shown.isEmpty() && shown.last().at(0).toString() == page; }));
        EXPECT_EQ(form->WebBrowser1->LocationURL(), page);
        EXPECT_TRUE(form->WebBrowser1->isVisibleTo(form.get()));
        EXPECT_FALSE(form->WebBrowser2->isVisibleTo(form.get()));
        EXPECT_EQ(NameCache::flushCount(), flushes + 1);
        ASSERT_TRUE(BrowserTest::jsBecomes(*form->WebBrowser1, "document.links.length", 2));
        EXPECT_EQ(js(*form->WebBrowser1, "document.body.innerText").toString().toStdString(),
                  QString(u"页面访问错误：" + failed + u"\u00a0\u00a0重登录").toStdString());
        EXPECT_EQ(js(*form->WebBrowser1, "document.links[0].getAttribute('href')").toString(), failed);
        EXPECT_EQ(js(*form->WebBrowser1, "document.links[1].getAttribute('href')").toString(), configured);
        EXPECT_TRUE(js(*form->WebBrowser1, "document.getElementById('inj') === null").toBool());
        EXPECT_EQ(errors.count(), 1);
    }

    // The configured address is the re-login link's; quotes and brackets in it stay text.
    const QString odd = configured + "?a='id='inj2'><b id=inj3>x</b>";
    form->setup()->URL->setText(odd);
    QSignalSpy shown(form->WebBrowser1, &WebBrowser::NavigateComplete2);
    form->WebBrowser1->Navigate2(server.address("/missing"));
    ASSERT_TRUE(waitUntil([&] { return !shown.isEmpty() && shown.last().at(0).toString().startsWith("ABOUT:"); }));
    ASSERT_TRUE(BrowserTest::jsBecomes(*form->WebBrowser1, "document.links.length", 2));
    EXPECT_EQ(js(*form->WebBrowser1, "document.links[1].getAttribute('href')").toString(), odd);
    EXPECT_TRUE(js(*form->WebBrowser1, "!document.getElementById('inj2') && !document.getElementById('inj3')").toBool());
}

TEST_F(Form1BrowsersTest, MessageTitleWhileHiddenBlinksUntilTheWindowIsShown)
{
    server.page("/entry", "<!DOCTYPE html><title>工作台</title>");
    start("/entry");
    ASSERT_TRUE(waitUntil([&] { return form->windowTitle() == "工作台"; })) << "the caption follows the page";
    const qint64 normal = form->Picture1.icon.cacheKey();
    const qint64 alert = form->Picture2.icon.cacheKey();
    const QString titles[] = {"工作台 - 来消息了", "工作台 - 又来消息了"};
    // In the working layout the page covers the whole window: showing it still ends the notice.
    for (const bool workingLayout : {false, true}) {
        SCOPED_TRACE(workingLayout ? "working layout" : "first layout");
        const QString& title = titles[workingLayout];
        form->menuBar()->setVisible(!workingLayout);
        form->hide();
        js(*form->WebBrowser1, "document.title = '" + title + "'");
        ASSERT_TRUE(waitUntil([&] { return form->Timer2.isActive(); }));
        EXPECT_EQ(form->windowTitle(), title);
        EXPECT_EQ(Module1::TrayData().szTip, Module1::PadTip(title));

        // Picture2's icon first after start-up, then Picture1's, and so on, every 500 ms.
        const std::vector<qint64> order = workingLayout ? std::vector<qint64>{normal, alert} : std::vector<qint64>{alert, normal, alert};
        for (const qint64 expected : order)
            ASSERT_TRUE(waitUntil([&] { return Module1::TrayData().hIcon.cacheKey() == expected; }, std::chrono::seconds(2)));

        // Shown while the alert icon is up: the notice ends with the normal icon and the title as tip.
        form->show();
        ASSERT_TRUE(waitUntil([&] { return !form->Timer2.isActive(); }));
        EXPECT_TRUE(waitUntil([&] { return Module1::TrayData().hIcon.cacheKey() == normal; }));
        EXPECT_EQ(Module1::TrayData().szTip, Module1::PadTip("演示公司"));
    }
}

TEST_F(Form1BrowsersTest, ScriptErrorsShowNothingAndThePageKeepsWorking)
{
    server.page("/entry", "<!DOCTYPE html><title>entry</title>");
    server.page("/error", "<!DOCTYPE html><title>error</title><p id=after>before</p><script>noSuchFunction();</script>"
                          "<script>document.getElementById('after').textContent = 'after';</script>"
                          "<button id=b onclick='alsoMissing()'>b</button>");
    start("/entry");
    QSignalSpy errors(form->WebBrowser1, &WebBrowser::ScriptError);
    showInWebBrowser1(server.address("/error"));
    js(*form->WebBrowser1, "document.getElementById('b').click()");
    ASSERT_TRUE(waitUntil([&] { return errors.count() == 2; }));
    EXPECT_EQ(js(*form->WebBrowser1, "document.getElementById('after').textContent").toString(), "after");
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible() && qobject_cast<QDialog*>(w)) << "a dialog: " << w->windowTitle().toStdString();
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Form1BrowsersTest, ForgedRefusedClosesOfThePageAndOfAFrameOfAnotherOriginDoNotEndTheProgram)
{
    TestHttpServer other;
    ASSERT_TRUE(other.start());
    other.page("/ad", "<!DOCTYPE html><title>ad</title><script>" + BrowserTest::forgedReportsScript()
                          + "console.warn('frame-done');</script>");
    server.page("/entry", "<!DOCTYPE html><title>entry</title>");
    server.page("/page", "<!DOCTYPE html><title>page</title><iframe src='" + other.address("/ad").toUtf8() + "'></iframe><script>"
                             + BrowserTest::forgedReportsScript() + "console.warn('page-done');</script>");
    start("/entry");
    BrowserTest::ConsoleLog console;
    showInWebBrowser1(server.address("/page"));
    // Each one's last console message: everything before it has arrived.
    ASSERT_TRUE(waitUntil([&] { return console.contains("frame-done") && console.contains("page-done"); }));
    EXPECT_FALSE(form->Timer1.isActive());
    EXPECT_TRUE(Module1::Installed());
    EXPECT_TRUE(form->WebBrowser1->isVisibleTo(form.get()));
}

TEST_F(Form1BrowsersTest, EachActivationPutsTheCaretIntoTheFrontPagesInnermostFrameOnce)
{
    // After a re-login the working page stays behind the login page, and the
    // keyboard may still be with it: each time the window becomes active, the
    // caret must go to the field of the page in front, inside its frames.
    BrowserTest::serveFrames(server);
    server.page("/work", "<!DOCTYPE html><title>work</title><input id=work>");
    start("/work");
    QWidget other;
    other.setWindowTitle("other");
    other.resize(200, 100);
    other.show();
    const auto reactivate = [&] {
        ASSERT_TRUE(BrowserTest::activate(&other));
        ASSERT_TRUE(waitUntil([&] { return !form->WasActive; }));
        ASSERT_TRUE(BrowserTest::activate(form.get()));
        ASSERT_TRUE(waitUntil([&] { return form->WasActive; }));
    };
    const struct { int depth; int caretAt; } cases[] = {
        {3, 3},
        {8, 8},
        {9, 1}, // nine deep the walk gives up and focuses the top document's active element (frame f1)
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.depth);
        // The working page in WebBrowser2 has the keyboard.
        form->WebBrowser1->hide();
        form->WebBrowser2->show();
        ASSERT_TRUE(BrowserTest::load(*form->WebBrowser2, server.address("/work")));
        js(*form->WebBrowser2, "document.getElementById('work').focus()");
        form->WebBrowser2->setFocus();
        // Re-login with the login page in frames, its own script putting the caret into the innermost field.
        form->setup()->URL->setText(BrowserTest::framesAddress(server, c.depth));
        form->tryRefresh_Click();
        ASSERT_TRUE(waitUntil([&] { return form->WebBrowser1->LocationURL() == form->setup()->URL->text(); }));
        ASSERT_TRUE(BrowserTest::jsBecomes(*form->WebBrowser1, BrowserTest::innermostInput(c.depth) + " !== null", true));
        js(*form->WebBrowser1, BrowserTest::innermostInput(c.depth) + ".focus()");

        reactivate();
        EXPECT_TRUE(BrowserTest::caretIn(*form->WebBrowser1, c.caretAt))
            << focusedLevel(*form->WebBrowser1) << (form->WebBrowser2->isAncestorOf(QApplication::focusWidget()) ? " keyboard with WebBrowser2" : "");
        if (c.depth == 9)
            continue; // the frame f1 focused, its document has no active field: a next walk stops there and focuses nothing

        // While the window stays active the walk does not run again: the keyboard
        // moved to the working page stays there, whatever activation news comes
        // that changes nothing.
        form->WebBrowser2->setFocus();
        for (int i = 0; i < 3; ++i) {
            QEvent change(QEvent::ActivationChange);
            QCoreApplication::sendEvent(form.get(), &change);
        }
        form->activateWindow();
        QCoreApplication::processEvents();
        js(*form->WebBrowser1, "0"); // a walk sent to the page would have answered before this
        EXPECT_TRUE(form->WebBrowser2->isAncestorOf(QApplication::focusWidget()));
        // The next activation walks again.
        reactivate();
        EXPECT_TRUE(BrowserTest::caretIn(*form->WebBrowser1, c.caretAt)) << focusedLevel(*form->WebBrowser1);
    }
}

TEST_F(Form1BrowsersTest, MessagePageThatLoadsAgainWithTheSameTitleBlinksAgain)
{
    const QString title = "工作台 - 来消息了";
    server.page("/entry", "<!DOCTYPE html><title>" + title.toUtf8() + "</title>");
    start("/entry");
    // Seen while the window was shown: the notice ends at once.
    ASSERT_TRUE(waitUntil([&] { return form->windowTitle() == title && !form->Timer2.isActive(); }));
    form->hide();
    const qint64 normal = form->Picture1.icon.cacheKey();
    const qint64 alert = form->Picture2.icon.cacheKey();
    for (int load = 0; load < 2; ++load) {
        SCOPED_TRACE(load);
        ASSERT_EQ(Module1::TrayData().hIcon.cacheKey(), normal);
        js(*form->WebBrowser1, "location.reload()");
        // The page came again with the same title: the icon alternates.
        for (const qint64 expected : {alert, normal, alert})
            ASSERT_TRUE(waitUntil([&] { return Module1::TrayData().hIcon.cacheKey() == expected; }, std::chrono::seconds(3)));
        EXPECT_EQ(Module1::TrayData().szTip, Module1::PadTip(title));
        // The user looks and hides the window again.
        form->show();
        ASSERT_TRUE(waitUntil([&] { return !form->Timer2.isActive() && Module1::TrayData().hIcon.cacheKey() == normal; }));
        form->hide();
    }
}

TEST_F(Form1BrowsersTest, WebBrowser2GivesAnAddressStampedEarlierAFreshStampOnce)
{
    server.page("/entry", "<!DOCTYPE html><title>entry</title>");
    server.page("/page", "<!DOCTYPE html><title>page</title>");
    start("/entry");
    form->WebBrowser1->hide();
    form->WebBrowser2->show();
    const QString before = NavStamp::text(QDateTime::currentDateTime());
    ASSERT_TRUE(BrowserTest::load(*form->WebBrowser2, server.address("/page?x=1&DOA=19990101000000")));
    ASSERT_EQ(server.requests("/page").size(), 1) << "one request: the stamp is put in once";
    const TestHttpServer::Request r = server.requests("/page").first();
    EXPECT_EQ(r.query.queryItemValue("x"), "1");
    EXPECT_EQ(r.query.allQueryItemValues("DOA").size(), 1);
    const QString stamp = r.query.queryItemValue("DOA");
    EXPECT_TRUE(Stamp.match(stamp).hasMatch()) << stamp.toStdString();
    EXPECT_GE(stamp, before);
    EXPECT_EQ(form->WebBrowser2->LocationURL(), server.address("/page?x=1&DOA=" + stamp));
}

}
