// The browser control stand-in against pages of a local test server: its
// events, the page script's reports, the request hook and the document queries.
#include "BrowserTestSupport.h"

#include "browser/DownloadManager.h"
#include "browser/WebBrowser.h"
#include "browser/WebPage.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using BrowserTest::focusedLevel;
using BrowserTest::js;
using BrowserTest::jsBecomes;
using TestSupport::waitUntil;

namespace {

class WebBrowserTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start());
        DownloadManager::askSavePath = [](const QString&) { return QString(); };
        browser.resize(800, 600);
        browser.show();
    }
    void TearDown() override { DownloadManager::askSavePath = nullptr; }

    // A browser that the page's new windows go to, shown like a pop-up.
    WebBrowser* acceptNewWindows(std::vector<NewWindow2Request>* seen = nullptr)
    {
        auto* target = new WebBrowser;
        targets.emplace_back(target);
        target->resize(500, 400);
        target->show();
        browser.setNewWindow2Handler([target, seen](const NewWindow2Request& r) {
            if (seen)
                seen->push_back(r);
            return target;
        });
        return target;
    }

    TestHttpServer server;
    WebBrowser browser;
    std::vector<std::unique_ptr<WebBrowser>> targets;
};

TEST_F(WebBrowserTest, AboutAddressShowsItsTextAndKeepsItsAddress)
{
    const struct { const char* address; const char* text; } cases[] = {
        {"about:请先设置服务器地址!", "请先设置服务器地址!"},
        {"ABOUT:页面访问错误：<b>x</b>", "页面访问错误：x"},
        {"About:hello", "hello"},
    };
    QSignalSpy titles(&browser, &WebBrowser::TitleChange);
    for (const auto& c : cases) {
        QSignalSpy done(&browser, &WebBrowser::NavigateComplete2);
        browser.Navigate2(QString::fromUtf8(c.address));
        ASSERT_TRUE(waitUntil([&] { return done.count() == 1; })) << c.address;
        EXPECT_EQ(done.at(0).at(0).toString(), QString::fromUtf8(c.address));
        EXPECT_EQ(browser.LocationURL(), QString::fromUtf8(c.address));
        EXPECT_EQ(js(browser, "document.body.innerText").toString(), QString::fromUtf8(c.text));
    }
    EXPECT_EQ(titles.count(), 0) << "the engine's stand-in title is no page title";
    EXPECT_TRUE(browser.hasDocument());
}

TEST_F(WebBrowserTest, NavigateErrorForHttpFailuresAndUnreachableServers)
{
    server.page("/ok", "<title>ok</title>fine");
    server.route("/missing", {404, "<title>404</title>gone"});
    server.route("/broken", {500, "<title>500</title>broken"});
    server.route("/razaver/download.aspx",
                 {200, "file", "application/octet-stream", {{"Content-Disposition", "attachment; filename=\"a.txt\""}}});
    const QString unreachable = QStringLiteral("http://127.0.0.1:%1/x").arg(TestHttpServer::closedPort());
    const struct { QString address; std::optional<int> code; } cases[] = {
        {server.address("/ok"), std::nullopt},
        {server.address("/missing"), 404},
        {server.address("/broken"), 500},
        {unreachable, -102},
    };
    for (const auto& c : cases) {
        QSignalSpy errors(&browser, &WebBrowser::NavigateError);
        QSignalSpy done(&browser, &WebBrowser::NavigateComplete2);
        browser.Navigate2(c.address);
        ASSERT_TRUE(waitUntil([&] { return errors.count() + done.count() > 0; })) << c.address.toStdString();
        if (c.code) {
            ASSERT_EQ(errors.count(), 1) << c.address.toStdString();
            EXPECT_EQ(errors.at(0).at(0).toString(), c.address);
            EXPECT_EQ(errors.at(0).at(1).toInt(), *c.code);
            EXPECT_EQ(done.count(), 0);
        } else {
            EXPECT_EQ(errors.count(), 0) << c.address.toStdString();
        }
    }
    // A download ends its navigation on purpose: no error.
    QSignalSpy errors(&browser, &WebBrowser::NavigateError);
    bool asked = false;
    DownloadManager::askSavePath = [&](const QString&) { asked = true; return QString(); };
    browser.Navigate2(server.address("/razaver/download.aspx"));
    ASSERT_TRUE(waitUntil([&] { return asked; }));
    ASSERT_TRUE(BrowserTest::load(browser, server.address("/ok")));
    EXPECT_EQ(errors.count(), 0);
}

TEST_F(WebBrowserTest, TitleChangeReportsThePagesOwnTitlesWhenTheyChangeAndAfterEveryLoad)
{
    server.page("/titled", "<!DOCTYPE html><title>第一</title>");
    server.page("/untitled", "<!DOCTYPE html><p>no title");
    QSignalSpy titles(&browser, &WebBrowser::TitleChange);
    const auto seen = [&] {
        QStringList out;
        for (const QList<QVariant>& t : titles)
            out << t.at(0).toString();
        titles.clear();
        return out;
    };
    ASSERT_TRUE(BrowserTest::load(browser, server.address("/titled")));
    ASSERT_TRUE(waitUntil([&] { return !titles.isEmpty() && titles.last().at(0).toString() == "第一"; }));
    for (const QString& t : seen())
        EXPECT_EQ(t, "第一");
    js(browser, "document.title = '第二'");
    ASSERT_TRUE(waitUntil([&] { return titles.count() == 1; }));
    EXPECT_EQ(seen(), QStringList{"第二"});
    js(browser, "document.title = '第一'");
    ASSERT_TRUE(waitUntil([&] { return titles.count() == 1; }));
    seen();
    // Loaded again with the same title: reported again, once the load is complete.
    for (const char* how : {"location.reload()", "location.href = location.href"}) {
        QSignalSpy done(&browser, &WebBrowser::NavigateComplete2);
        js(browser, how);
        ASSERT_TRUE(waitUntil([&] { return done.count() == 1 && !titles.isEmpty(); })) << how;
        for (const QString& t : seen())
            EXPECT_EQ(t, "第一") << how;
    }
    // A page without a title reports none; the engine's stand-in is no title.
    ASSERT_TRUE(BrowserTest::load(browser, server.address("/untitled")));
    ASSERT_TRUE(BrowserTest::load(browser, server.address("/titled")));
    ASSERT_TRUE(waitUntil([&] { return !titles.isEmpty(); }));
    for (const QString& t : seen())
        EXPECT_EQ(t, "第一");
}

TEST_F(WebBrowserTest, WindowOpenReportsCountFeaturesAndGeometryToTheNewWindow)
{
    server.page("/target", "<!DOCTYPE html><title>target</title>");
    const struct {
        int elements;
        const char* features;
        std::optional<bool> resizable;
        std::optional<int> left, top, width, height;
    } cases[] = {
        {5, "", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {9, "width=400,height=300,resizable=no", false, std::nullopt, std::nullopt, 400, 300},
        {6, "left=30,top=40,width=320,resizable=yes", true, 30, 40, 320, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.features);
        std::vector<NewWindow2Request> seen;
        WebBrowser* target = acceptNewWindows(&seen);
        QSignalSpy left(target, &WebBrowser::WindowSetLeft), top(target, &WebBrowser::WindowSetTop),
            width(target, &WebBrowser::WindowSetWidth), height(target, &WebBrowser::WindowSetHeight),
            resizable(target, &WebBrowser::WindowSetResizable), done(target, &WebBrowser::NavigateComplete2);
        const QByteArray open = "window.open('/target', '_blank', '" + QByteArray(c.features) + "');";
        server.page("/opener", BrowserTest::pageWithElements(c.elements, open));
        browser.Navigate2(server.address("/opener"));
        ASSERT_TRUE(waitUntil([&] { return done.count() > 0; }));
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].elementCount, c.elements);
        EXPECT_EQ(seen[0].url, server.url("/target"));
        EXPECT_EQ(target->LocationURL(), server.address("/target"));
        EXPECT_EQ(resizable.count() ? std::optional<bool>(resizable.at(0).at(0).toBool()) : std::nullopt, c.resizable);
        auto value = [](const QSignalSpy& s) { return s.count() ? std::optional<int>(s.at(0).at(0).toInt()) : std::nullopt; };
        EXPECT_EQ(value(left), c.left);
        EXPECT_EQ(value(top), c.top);
        EXPECT_EQ(value(width), c.width);
        EXPECT_EQ(value(height), c.height);
    }
}

TEST_F(WebBrowserTest, LinkWithTargetReportsTheOpenersElementCount)
{
    server.page("/target", "<!DOCTYPE html><title>target</title>");
    server.page("/links", "<!DOCTYPE html><html><head><title>links</title></head><body>"
                          "<a id=a href=/target target=_blank>a</a><p>1</p><p>2</p></body></html>");
    std::vector<NewWindow2Request> seen;
    WebBrowser* target = acceptNewWindows(&seen);
    ASSERT_TRUE(BrowserTest::load(browser, server.address("/links")));
    // More elements appear after loading: the count is taken when the link is followed.
    js(browser, "for (var i = 0; i < 10; i++) document.body.appendChild(document.createElement('div'));"
                "document.getElementById('a').click();");
    ASSERT_TRUE(waitUntil([&] { return target->LocationURL() == server.address("/target"); }));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].elementCount, 17);
    EXPECT_FALSE(seen[0].features.resizable);
}

TEST_F(WebBrowserTest, NoNewWindowWhenTheHandlerGivesNone)
{
    int asked = 0;
    browser.setNewWindow2Handler([&](const NewWindow2Request&) -> WebBrowser* { ++asked; return nullptr; });
    server.page("/opener", BrowserTest::pageWithElements(7, "window.__w = window.open('/x');"));
    ASSERT_TRUE(BrowserTest::load(browser, server.address("/opener")));
    ASSERT_TRUE(waitUntil([&] { return asked == 1; }));
    EXPECT_TRUE(jsBecomes(browser, "window.__w.closed", true)) << "the engine drops the window nobody took";
}

TEST_F(WebBrowserTest, BeforeNavigate2RewritesTopLevelAndFrameRequestsOfAdoptedPages)
{
    // A browser that takes over new windows more than once keeps its hook.
    BrowserTest::serveFrames(server);
    // The form posts itself once loaded, so the post can never run in an earlier document.
    server.page("/form", "<!DOCTYPE html><title>form</title><form id=f method=post action=/posted>"
                         "<input name=subject value='周报'><input name=token value=t1></form>"
                         "<script>addEventListener('load', () => HTMLFormElement.prototype.submit.call(document.getElementById('f')));</script>");
    server.page("/posted", "<!DOCTYPE html><title>posted</title>");
    WebBrowser* target = acceptNewWindows();
    std::vector<std::pair<QString, bool>> offered;
    target->setBeforeNavigate2Handler([&](QString& address, bool topLevel) {
        offered.emplace_back(address, topLevel);
        if (!address.contains("X=1"))
            address += address.contains('?') ? "&X=1" : "?X=1";
    });
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        offered.clear();
        const int before = server.requests("/frames").size();
        server.page("/opener", BrowserTest::pageWithElements(8, "window.open('/frames?depth=1&level=0');"));
        ASSERT_TRUE(BrowserTest::load(browser, server.address("/opener")));
        auto levels = [&] {
            QStringList seen;
            for (const TestHttpServer::Request& r : server.requests("/frames").mid(before))
                seen << r.query.queryItemValue("level") + ":" + r.query.queryItemValue("X");
            return seen;
        };
        ASSERT_TRUE(waitUntil([&] { return levels().size() >= 2; })) << levels().join(' ').toStdString();
        EXPECT_EQ(levels(), (QStringList{"0:1", "1:1"}));
        ASSERT_GE(offered.size(), 2u);
        EXPECT_TRUE(offered.front().second);
        EXPECT_TRUE(std::any_of(offered.begin(), offered.end(), [](const auto& o) { return !o.second; }));
    }
    // A form post keeps its method and fields when its address is rewritten.
    target->Navigate2(server.address("/form"));
    ASSERT_TRUE(waitUntil([&] { return !server.requests("/posted").isEmpty(); }));
    const TestHttpServer::Request post = server.requests("/posted").first();
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(post.query.queryItemValue("X"), "1");
    EXPECT_EQ(post.form().queryItemValue("subject", QUrl::FullyDecoded), "周报");
    EXPECT_EQ(post.form().queryItemValue("token"), "t1");
}

TEST_F(WebBrowserTest, BeforeNavigate2RewritesEachNavigationOnce)
{
    // A hook that would rewrite its own rewritten address again and again.
    server.page("/page", "<!DOCTYPE html><title>page</title>");
    int offered = 0;
    browser.setBeforeNavigate2Handler([&](QString& address, bool) {
        address = server.address("/page?n=" + QString::number(++offered));
    });
    for (int navigation = 1; navigation <= 2; ++navigation) {
        SCOPED_TRACE(navigation);
        ASSERT_TRUE(BrowserTest::load(browser, server.address("/page")));
        EXPECT_EQ(offered, navigation);
        EXPECT_EQ(server.requests("/page").size(), navigation);
        EXPECT_EQ(server.requests("/page").last().query.queryItemValue("n"), QString::number(navigation));
    }
}

TEST_F(WebBrowserTest, WindowClosingForScriptOpenedAndForRefusedTopLevelCloses)
{
    server.page("/frame", "<!DOCTYPE html><title>frame</title>");
    server.page("/page", "<!DOCTYPE html><title>page</title><iframe id=fr src=/frame></iframe>");
    // A page the host navigated several times: the engine refuses window.close there.
    ASSERT_TRUE(BrowserTest::load(browser, "about:x"));
    ASSERT_TRUE(BrowserTest::load(browser, server.address("/page")));
    QSignalSpy closing(&browser, &WebBrowser::WindowClosing);
    // A frame cannot close the window; the top-level close that follows it is reported once.
    js(browser, "document.getElementById('fr').contentWindow.close(); window.close();");
    ASSERT_TRUE(waitUntil([&] { return closing.count() > 0; }));
    EXPECT_TRUE(BrowserTest::load(browser, server.address("/frame"))) << "the page stays usable";
    EXPECT_EQ(closing.count(), 1);

    // A window that a script opened: the engine itself asks.
    WebBrowser* target = acceptNewWindows();
    QSignalSpy targetClosing(target, &WebBrowser::WindowClosing);
    server.page("/opener", BrowserTest::pageWithElements(6, "window.open('/page');"));
    ASSERT_TRUE(BrowserTest::load(browser, server.address("/opener")));
    ASSERT_TRUE(waitUntil([&] { return target->hasDocument(); }));
    // The page script of a taken-over window reports too (html, head, title, body, iframe).
    EXPECT_TRUE(waitUntil([&] { return target->webPage()->lastElementCount() == 5; }));
    js(*target, "window.close()");
    ASSERT_TRUE(waitUntil([&] { return targetClosing.count() > 0; }));
    ASSERT_TRUE(BrowserTest::load(*target, server.address("/frame")));
    EXPECT_EQ(targetClosing.count(), 1);
}

TEST_F(WebBrowserTest, ForgedReportsOfThePageAndOfAFrameOfAnotherOriginChangeNothing)
{
    // The frame (another origin: another port) and then the page try every way
    // they could know of; then the page opens a window by a form, which the
    // page script does not report.
    TestHttpServer other;
    ASSERT_TRUE(other.start());
    other.page("/ad", "<!DOCTYPE html><title>ad</title><script>" + BrowserTest::forgedReportsScript()
                          + "try { top.close(); } catch (e) {} parent.postMessage('forged', '*');</script>");
    server.page("/target", "<!DOCTYPE html><title>target</title>");
    // html, head, title, body, iframe, form, script: 7 elements.
    server.page("/page", "<!DOCTYPE html><html><head><title>page</title></head><body>"
                         "<iframe src='" + other.address("/ad").toUtf8() + "'></iframe>"
                         "<form id=f action=/target target=_blank></form><script>"
                         + BrowserTest::forgedReportsScript()
                         + "addEventListener('message', function (e) { if (e.data !== 'forged') return;"
                           " HTMLFormElement.prototype.submit.call(document.getElementById('f')); });"
                           "</script></body></html>");
    std::vector<NewWindow2Request> seen;
    WebBrowser* target = acceptNewWindows(&seen);
    QSignalSpy closing(&browser, &WebBrowser::WindowClosing);
    QSignalSpy moved(&browser, &WebBrowser::WindowSetLeft);
    QSignalSpy resizable(target, &WebBrowser::WindowSetResizable), left(target, &WebBrowser::WindowSetLeft);
    browser.Navigate2(server.address("/page"));
    ASSERT_TRUE(waitUntil([&] { return target->LocationURL().startsWith(server.address("/target")); }));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].elementCount, 7);
    EXPECT_FALSE(seen[0].features.resizable);
    EXPECT_FALSE(seen[0].features.leftGiven);
    EXPECT_EQ(resizable.count(), 0);
    EXPECT_EQ(left.count(), 0);
    EXPECT_EQ(closing.count(), 0);
    EXPECT_EQ(moved.count(), 0);
    EXPECT_EQ(js(browser, "typeof qt").toString(), "undefined") << "the report channel is out of the page's reach";
    // The page script itself still reports.
    js(browser, "window.close()");
    EXPECT_TRUE(waitUntil([&] { return closing.count() == 1; }));
}

TEST_F(WebBrowserTest, WindowsOpenedInFramesCarryTheirFeaturesOnlyFromThePagesOwnOrigin)
{
    TestHttpServer other;
    ASSERT_TRUE(other.start());
    server.page("/target", "<!DOCTYPE html><title>target</title>");
    const QByteArray frame = "<!DOCTYPE html><title>frame</title><script>window.open('" + server.address("/target").toUtf8()
        + "', '_blank', 'resizable=no,left=40,top=50');</script>";
    server.page("/frame", frame);
    other.page("/frame", frame);
    const struct { const char* name; const TestHttpServer* origin; bool reported; } cases[] = {
        {"same origin", &server, true},
        {"another origin", &other, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<NewWindow2Request> seen;
        WebBrowser* target = acceptNewWindows(&seen);
        QSignalSpy resizable(target, &WebBrowser::WindowSetResizable), left(target, &WebBrowser::WindowSetLeft),
            done(target, &WebBrowser::NavigateComplete2);
        server.page("/page", "<!DOCTYPE html><title>page</title><iframe src='" + c.origin->address("/frame").toUtf8()
                                 + "'></iframe>");
        browser.Navigate2(server.address("/page"));
        ASSERT_TRUE(waitUntil([&] { return done.count() > 0; }));
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].features.resizable, c.reported ? std::optional<bool>(false) : std::nullopt);
        EXPECT_EQ(resizable.count(), c.reported ? 1 : 0);
        EXPECT_EQ(left.count() ? std::optional<int>(left.at(0).at(0).toInt()) : std::nullopt,
                  c.reported ? std::optional<int>(40) : std::nullopt);
    }
}

TEST_F(WebBrowserTest, ScriptErrorsAreReportedAndNeverStopThePage)
{
    server.page("/error", "<!DOCTYPE html><title>error</title><p id=after>before</p>"
                          "<script>noSuchFunction();</script>"
                          "<script>document.getElementById('after').textContent = 'after';</script>");
    BrowserTest::ConsoleLog console;
    const struct { bool silent; bool handled; bool printed; } cases[] = {
        {false, false, true}, // the engine's own report of the error, as a check that it can be seen
        {false, true, false}, // marked handled: the engine has nothing to report
        {true, false, false}, // silent: not printed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "silent " << c.silent << " handled " << c.handled);
        console.clear();
        browser.setSilent(c.silent);
        browser.setScriptErrorsHandled(c.handled);
        QSignalSpy errors(&browser, &WebBrowser::ScriptError);
        ASSERT_TRUE(BrowserTest::load(browser, server.address("/error")));
        ASSERT_TRUE(waitUntil([&] { return errors.count() > 0; }));
        EXPECT_TRUE(errors.at(0).at(0).toString().contains("noSuchFunction"));
        EXPECT_EQ(errors.at(0).at(1).toString(), server.address("/error"));
        EXPECT_EQ(js(browser, "document.getElementById('after').textContent").toString(), "after");
        // A later console message of the page marks that every earlier one has arrived.
        js(browser, "console.warn('sync-mark')");
        waitUntil([&] { return console.contains("sync-mark"); });
        EXPECT_EQ(console.contains("noSuchFunction"), c.printed) << console.text().toStdString();
    }
}

TEST_F(WebBrowserTest, DocumentQueries)
{
    server.page("/doc", "<!DOCTYPE html><html><head><title>doc</title></head><body>"
                        "<input id=name><iframe name=left src=about:blank></iframe><iframe id=x></iframe>"
                        "<script>function pageSum(a, b) { return a + b; }</script></body></html>");
    ASSERT_TRUE(BrowserTest::load(browser, server.address("/doc")));
    js(browser, "document.getElementById('name').focus()");

    int count = 0;
    QString active = "?";
    QStringList frames{"?"};
    browser.queryElementCount([&](int n) { count = n; });
    browser.queryActiveElementId([&](const QString& id) { active = id; });
    browser.queryFrameNames([&](const QStringList& names) { frames = names; });
    ASSERT_TRUE(waitUntil([&] { return count != 0 && active != "?" && frames != QStringList{"?"}; }));
    EXPECT_EQ(count, 8);
    EXPECT_EQ(active, "name");
    EXPECT_EQ(frames, (QStringList{"left", ""}));
    // Scripts run beside the page's own: its functions are there.
    EXPECT_EQ(js(browser, "pageSum(2, 3)").toInt(), 5);
}

TEST_F(WebBrowserTest, RestorePageFocusFollowsActiveFramesByIdUpToEightDeep)
{
    BrowserTest::serveFrames(server);
    ASSERT_TRUE(BrowserTest::activate(&browser));
    using V = FocusWalk::Variant;
    const struct { int depth; bool innerId; V variant; int focused; const char* lastId; int focusAfter; } cases[] = {
        {3, true, V::MainWindow, 3, "input3", 3},
        {3, true, V::PopUp, 3, "input3", 3},
        {8, true, V::MainWindow, 8, "input8", 8},
        {8, true, V::PopUp, 8, "input8", 8},
        // Nine deep: the walk gives up and focuses the top document's active element.
        {9, true, V::MainWindow, 0, "input9", 1},
        {9, true, V::PopUp, 0, "input9", 1},
        // The innermost active element has no id: only the pop-up focuses it.
        {3, false, V::MainWindow, -1, "", 3},
        {3, false, V::PopUp, 3, "", 3},
        {0, true, V::MainWindow, 0, "input0", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "depth " << c.depth << " id " << c.innerId << " pop-up " << (c.variant == V::PopUp));
        ASSERT_TRUE(BrowserTest::load(browser, BrowserTest::framesAddress(server, c.depth, c.innerId)));
        // The caret in the innermost input: every frame above has its frame as active element.
        js(browser, "(function () { var d = document, f; while ((f = d.querySelector('iframe'))) d = f.contentDocument;"
                    " d.querySelector('input').focus(); })()");
        ASSERT_EQ(focusedLevel(browser), c.depth);

        std::optional<FocusWalk::Result> result;
        browser.RestorePageFocus(c.variant, [&](const FocusWalk::Result& r) { result = r; });
        ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
        EXPECT_EQ(result->focusedLevel, c.focused);
        EXPECT_EQ(result->lastId, c.lastId);
        EXPECT_EQ(focusedLevel(browser), c.focusAfter);
    }
}

TEST_F(WebBrowserTest, OnlyTheTopDocumentsOwnPrintCallOpensThePrintDialog)
{
    // A frame of another origin prints, forges the page script's reports, then
    // tells the page; the page then prints itself. Every print dialog that opens
    // is closed at once and counted with the page's title at that moment.
    TestHttpServer other;
    ASSERT_TRUE(other.start());
    other.page("/ad", "<!DOCTYPE html><title>ad</title><script>window.print();" + BrowserTest::forgedReportsScript()
                          + "parent.postMessage('printed', '*');</script>");
    server.page("/page", "<!DOCTYPE html><html><head><title>page</title></head><body>"
                         "<iframe src='" + other.address("/ad").toUtf8() + "'></iframe><script>"
                         "addEventListener('message', function (e) {"
                         " if (e.data === 'printed') document.title = 'frame printed'; });"
                         "</script></body></html>");
    QStringList dialogs;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, &browser, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            dialogs << browser.title();
            modal->close();
        }
    });
    closer.start(20);
    QSignalSpy asked(browser.webPage(), &WebPage::printAsked);
    QSignalSpy engineAsked(browser.webPage(), &QWebEnginePage::printRequested);
    browser.Navigate2(server.address("/page"));
    ASSERT_TRUE(waitUntil([&] { return browser.title() == "frame printed"; }));
    EXPECT_EQ(asked.count(), 0) << "neither the frame's call nor its forged reports count";

    // The engine may hold the page's reports back while the frame's print is
    // pending: one of the page's own reports coming through says it is over.
    QSignalSpy closing(&browser, &WebBrowser::WindowClosing);
    js(browser, "window.close(); 1");
    ASSERT_TRUE(waitUntil([&] { return closing.count() == 1; }));

    // The page's own call: one dialog, with the page's own title.
    js(browser, "document.title = 'top printing'; window.print(); 1");
    ASSERT_TRUE(waitUntil([&] { return !dialogs.isEmpty(); }));
    EXPECT_EQ(asked.count(), 1);
    EXPECT_EQ(dialogs, QStringList{"top printing"});
    // The user's own print (Ctrl+P) needs no call of the page.
    browser.printPage();
    ASSERT_TRUE(waitUntil([&] { return dialogs.size() == 2; }));
    EXPECT_GE(engineAsked.count(), 1);
}

}
