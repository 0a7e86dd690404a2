// The pop-up window against pages of a local test server: hidden creation,
// the show decision, the page's window requests in twips, the fixed border,
// closing, downloads and the focus walk on re-activation.
#include "BrowserTestSupport.h"

#include "browser/DownloadManager.h"
#include "browser/WebBrowser.h"
#include "platform/Twips.h"
#include "popup/NewWindow.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QSignalSpy>
#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using BrowserTest::focusedLevel;
using BrowserTest::js;
using TestSupport::waitUntil;

namespace {

// Counts the times a window was shown.
class ShowCounter : public QObject
{
public:
    explicit ShowCounter(QWidget* w) { w->installEventFilter(this); }
    int shows = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Show)
            ++shows;
        return false;
    }
};

class NewWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start());
        server.page("/page", "<!DOCTYPE html><title>弹出页</title><input id=i>");
        opener.resize(600, 400);
        opener.move(0, 0);
        opener.show();
        // Pop-ups open as the main window's would: a new hidden NewWindow each.
        opener.setNewWindow2Handler([this](const NewWindow2Request&) {
            NewWindow* w = NewWindow::create();
            popups << w;
            counters.push_back(std::make_unique<ShowCounter>(w));
            return w->WebBrowser1;
        });
    }
    void TearDown() override
    {
        for (const QPointer<NewWindow>& w : popups)
            delete w.data();
        NewWindow::DownloadUnloadMs = 60000;
        DownloadManager::askSavePath = nullptr;
        DownloadManager::tellDone = nullptr;
    }

    // Loads an opener page that runs window.open(url, '_blank', features) and waits for the pop-up.
    NewWindow* openFromPage(const QString& url, const QString& features = {})
    {
        const int before = popups.size();
        server.page("/opener", BrowserTest::pageWithElements(
                                   8, "window.open('" + url.toUtf8() + "', '_blank', '" + features.toUtf8() + "');"));
        opener.Navigate2(server.address("/opener"));
        if (!waitUntil([&] { return popups.size() > before; }))
            return nullptr;
        return popups.last();
    }

    TestHttpServer server;
    WebBrowser opener;
    QList<QPointer<NewWindow>> popups;
    std::vector<std::unique_ptr<ShowCounter>> counters;
};

TEST_F(NewWindowTest, CreatedHiddenWithItsCaptionAndDesignSize)
{
    QPointer<NewWindow> w = NewWindow::create();
    popups << w;
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "澜柯OA弹出窗口");
    EXPECT_EQ(w->size(), QSize(Twips::toPixels(10590), Twips::toPixels(6630)));
    EXPECT_TRUE(w->WebBrowser1->RegisterAsBrowser());
    EXPECT_TRUE(w->WebBrowser1->Silent());
    EXPECT_TRUE(w->Timer2.isActive());
    EXPECT_EQ(w->Timer2.interval(), 1);
    EXPECT_TRUE(w->Timer4.isActive());
    EXPECT_EQ(w->Timer4.interval(), 500);
    EXPECT_FALSE(w->Timer3.isActive());
}

TEST_F(NewWindowTest, ShowsItselfWithThePageUnlessItIsADownload)
{
    const QByteArray file = "Demo download\r\n";
    for (const char* path : {"/razaver/download.aspx", "/RAZAVER/Download.ASPX"})
        server.route(path, {200, file, "application/octet-stream", {{"Content-Disposition", "attachment; filename=\"report.txt\""}}});
    QTemporaryDir dir;
    // Short, but long enough for the download to start on a loaded machine.
    NewWindow::DownloadUnloadMs = 5000;
    QStringList suggested, told;
    DownloadManager::askSavePath = [&](const QString& s) {
        suggested << s;
        return dir.filePath(QStringLiteral("saved%1.txt").arg(suggested.size()));
    };
    DownloadManager::tellDone = [&](const QString& title, const QString& text) { told << title + u'|' + text; };

    const struct { const char* path; bool download; } cases[] = {
        {"/page", false},
        {"/razaver/download.aspx?name=report.txt", true},
        {"/RAZAVER/Download.ASPX?name=report.txt", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Counted first: the download may be asked for while the window is being opened.
        const qsizetype asked = suggested.size();
        QPointer<NewWindow> w = openFromPage(c.path);
        ASSERT_TRUE(w);
        ShowCounter* shows = counters.back().get();
        if (!c.download) {
            ASSERT_TRUE(waitUntil([&] { return w->isVisible() && w->windowTitle() == "弹出页"; }));
            EXPECT_FALSE(w->Timer2.isActive());
            EXPECT_FALSE(w->Timer3.isActive());
            continue;
        }
        // Hidden, saved where the user chose, gone when Timer3 fires.
        const QString saved = dir.filePath(QStringLiteral("saved%1.txt").arg(asked + 1));
        ASSERT_TRUE(waitUntil([&] { return TestSupport::readFile(saved) == file; }));
        EXPECT_EQ(suggested.last(), QDir(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)).filePath("report.txt"));
        ASSERT_TRUE(waitUntil([&] { return !told.isEmpty() && told.last() == "下载完成|" + saved; }));
        EXPECT_TRUE(w && w->Timer3.isActive());
        ASSERT_TRUE(waitUntil([&] { return w.isNull(); }, std::chrono::seconds(15)));
        EXPECT_EQ(shows->shows, 0);
    }
}

TEST_F(NewWindowTest, PageSizeInPixelsBecomesTheOuterSizeInTwipsAndTheBrowserFillsTheClientArea)
{
    server.page("/red", BrowserTest::colourPage("#ff0000", "红"));
    const struct { int w, h; } cases[] = {{400, 300}, {250, 420}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        NewWindow* w = openFromPage("/red", QStringLiteral("width=%1,height=%2").arg(c.w).arg(c.h));
        ASSERT_TRUE(w);
        ASSERT_TRUE(waitUntil([&] { return w->isVisible() && w->frameGeometry() != w->geometry(); }));
        ASSERT_TRUE(waitUntil([&] { return w->widthTwips() == c.w * 15 && w->heightTwips() == c.h * 15; }))
            << w->widthTwips() << "x" << w->heightTwips();
        // 100 ms after the last size change the browser fills the window's client area.
        ASSERT_TRUE(waitUntil([&] { return !w->Timer1.isActive() && w->WebBrowser1->geometry() == w->rect(); }))
            << w->WebBrowser1->width() << "x" << w->WebBrowser1->height() << " in " << w->width() << "x" << w->height();
        // The screen shows the page up to the client area's far corner: no strip of the window beside it.
        const QPoint corner(w->width() - 1, w->height() - 1);
        EXPECT_TRUE(waitUntil([&] { return BrowserTest::shownColour(w, corner) == QColor(Qt::red); }))
            << BrowserTest::shownColour(w, corner).name().toStdString();
    }
}

TEST_F(NewWindowTest, APopupThatLeavesTheDownloadForAPageIsNotUnloaded)
{
    server.route("/razaver/download.aspx", {200, "file", "application/octet-stream", {{"Content-Disposition", "attachment; filename=\"a.txt\""}}});
    DownloadManager::askSavePath = [](const QString&) { return QString(); }; // the user cancels the download
    NewWindow::DownloadUnloadMs = 1500;
    // The opener keeps its handle on the window it opened.
    server.page("/opener", BrowserTest::pageWithElements(8, "window.w = window.open('/razaver/download.aspx?name=a.txt');"));
    opener.Navigate2(server.address("/opener"));
    ASSERT_TRUE(waitUntil([&] { return popups.size() == 1; }));
    QPointer<NewWindow> w = popups.first();
    ASSERT_TRUE(waitUntil([&] { return w && w->Timer3.isActive(); })); // a download: hidden, to be unloaded
    EXPECT_FALSE(w->isVisible());
    js(opener, "window.w.location.href = '/page'");
    ASSERT_TRUE(waitUntil([&] { return w && w->isVisible() && w->windowTitle() == "弹出页"; }));
    // A download window opened now is unloaded after the same time; by then the
    // first one would have been unloaded too.
    QPointer<NewWindow> later = openFromPage("/razaver/download.aspx?name=b.txt");
    ASSERT_TRUE(later);
    ASSERT_TRUE(waitUntil([&] { return later.isNull(); }, std::chrono::seconds(15)));
    ASSERT_FALSE(w.isNull()) << "the window with the page was unloaded";
    EXPECT_TRUE(w->isVisible());
}

TEST_F(NewWindowTest, PageMovesAndResizesItsWindow)
{
    NewWindow* w = openFromPage("/page");
    ASSERT_TRUE(w);
    ASSERT_TRUE(waitUntil([&] { return w->isVisible() && w->WebBrowser1->hasDocument(); }));
    js(*w->WebBrowser1, "window.moveTo(50, 60)");
    ASSERT_TRUE(waitUntil([&] { return w->leftTwips() == 750 && w->topTwips() == 900; }))
        << w->leftTwips() << "," << w->topTwips();
    const int width = w->widthTwips();
    js(*w->WebBrowser1, "window.resizeTo(300, 200)");
    ASSERT_TRUE(waitUntil([&] { return w->widthTwips() == 4500 && w->heightTwips() == 3000; }))
        << w->widthTwips() << "x" << w->heightTwips();
    EXPECT_NE(width, 4500);
    EXPECT_EQ(w->leftTwips(), 750) << "a resize alone does not move the window";
    EXPECT_EQ(w->topTwips(), 900);
}

TEST_F(NewWindowTest, ResizableNoGivesAFixedBorder)
{
    const struct { const char* features; bool fixed; } cases[] = {
        {"width=400,height=300,resizable=no", true},
        {"width=400,height=300,resizable=yes", false},
        {"width=400,height=300", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.features);
        NewWindow* w = openFromPage("/page", c.features);
        ASSERT_TRUE(w);
        ASSERT_TRUE(waitUntil([&] { return w->isVisible() && w->widthTwips() == 6000; }));
        const Qt::WindowFlags flags = w->windowFlags();
        EXPECT_EQ(w->isResizable(), !c.fixed);
        EXPECT_EQ(w->minimumSize() == w->maximumSize(), c.fixed);
        EXPECT_EQ(bool(flags & Qt::MSWindowsFixedSizeDialogHint), c.fixed);
        if (c.fixed) {
            EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
            EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
        }
    }
}

TEST_F(NewWindowTest, FollowsTitleAndClosesWhenThePageCloses)
{
    QPointer<NewWindow> w = openFromPage("/page");
    ASSERT_TRUE(w);
    ASSERT_TRUE(waitUntil([&] { return w->isVisible() && w->windowTitle() == "弹出页"; }));
    js(*w->WebBrowser1, "document.title = '新标题'");
    ASSERT_TRUE(waitUntil([&] { return w->windowTitle() == "新标题"; }));
    js(*w->WebBrowser1, "window.close()");
    ASSERT_TRUE(waitUntil([&] { return w.isNull(); }));
}

TEST_F(NewWindowTest, PagesOfAPopupOpenFurtherPopups)
{
    QPointer<NewWindow> first = openFromPage("/page");
    ASSERT_TRUE(first);
    ASSERT_TRUE(waitUntil([&] { return first->isVisible() && first->WebBrowser1->hasDocument(); }));
    const QWidgetList tops = QApplication::topLevelWidgets();
    const QSet<QWidget*> before(tops.begin(), tops.end());
    js(*first->WebBrowser1, "window.open('/page?second=1')");
    NewWindow* second = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget* t : QApplication::topLevelWidgets())
            if (!before.contains(t) && (second = qobject_cast<NewWindow*>(t)))
                return true;
        return false;
    }));
    popups << second;
    ASSERT_TRUE(waitUntil([&] { return second->isVisible() && second->WebBrowser1->LocationURL().endsWith("second=1"); }));
}

TEST_F(NewWindowTest, EachActivationPutsTheCaretBackIntoTheInnermostFrameOnce)
{
    BrowserTest::serveFrames(server);
    const struct { int depth; int caretAt; } cases[] = {
        {3, 3},
        {8, 8},
        {9, 1}, // nine deep the walk gives up and focuses the top document's active element (frame f1)
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.depth);
        NewWindow* w = openFromPage(BrowserTest::framesAddress(server, c.depth).mid(server.address("").size()));
        ASSERT_TRUE(w);
        // Another control of the window has the keyboard while the page's caret is in its innermost field.
        auto* elsewhere = new QLineEdit(w);
        elsewhere->show();
        const auto reactivate = [&] {
            ASSERT_TRUE(BrowserTest::activate(&opener));
            ASSERT_TRUE(waitUntil([&] { return !w->WasActive; }));
            ASSERT_TRUE(BrowserTest::activate(w));
            ASSERT_TRUE(waitUntil([&] { return w->WasActive; }));
        };
        ASSERT_TRUE(BrowserTest::activate(w));
        ASSERT_TRUE(BrowserTest::jsBecomes(*w->WebBrowser1, BrowserTest::innermostInput(c.depth) + " !== null", true));
        js(*w->WebBrowser1, BrowserTest::innermostInput(c.depth) + ".focus()");
        elsewhere->setFocus();

        reactivate();
        EXPECT_TRUE(BrowserTest::caretIn(*w->WebBrowser1, c.caretAt))
            << focusedLevel(*w->WebBrowser1) << " " << (QApplication::focusWidget() == elsewhere ? "elsewhere" : "");

        // While the window stays active the walk does not run again: the
        // keyboard moved to the other control stays there, however many polls pass.
        elsewhere->setFocus();
        QSignalSpy polls(&w->Timer4, &QTimer::timeout);
        ASSERT_TRUE(waitUntil([&] { return polls.count() >= 3; }));
        EXPECT_EQ(QApplication::focusWidget(), elsewhere);
        // The next activation walks again.
        reactivate();
        EXPECT_TRUE(BrowserTest::caretIn(*w->WebBrowser1, c.caretAt)) << focusedLevel(*w->WebBrowser1);
        w->close();
    }
}

}
