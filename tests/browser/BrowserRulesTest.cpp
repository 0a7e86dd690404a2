// Decisions about hosted pages that need no browser: the stamp, the error page,
// the new-window rule, load outcomes, titles, window features, page reports.
#include "browser/BrowserRules.h"
#include "browser/ErrorPage.h"
#include "browser/FocusWalk.h"
#include "browser/NavStamp.h"
#include "browser/PageScript.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace {

TEST(NavStamp, TextIsFourteenDigitsOnA24HourClock)
{
    EXPECT_EQ(NavStamp::text(QDateTime(QDate(2013, 7, 17), QTime(2, 15, 58))), "20130717021558");
    EXPECT_EQ(NavStamp::text(QDateTime(QDate(1999, 12, 31), QTime(23, 5, 9))), "19991231230509");
}

TEST(NavStamp, GoesIntoTheQueryBeforeAnyFragment)
{
    const struct { const char* address; const char* stamped; } cases[] = {
        {"http://h/a.aspx", "http://h/a.aspx?DOA=S"},
        {"http://h/a.aspx?x=1", "http://h/a.aspx?x=1&DOA=S"},
        {"http://h/a.aspx#top", "http://h/a.aspx?DOA=S#top"},
        {"http://h/a.aspx?x=1#sec", "http://h/a.aspx?x=1&DOA=S#sec"},
        // A "?" inside the fragment is no query.
        {"http://h/a.aspx#frag?no", "http://h/a.aspx?DOA=S#frag?no"},
        {"http://h/", "http://h/?DOA=S"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NavStamp::apply(c.address, "S"), c.stamped) << c.address;
}

TEST(NavStamp, AnOlderStampInTheQueryGetsTheNewValue)
{
    const struct { const char* address; const char* stamped; } cases[] = {
        {"http://h/a?DOA=20130717021558", "http://h/a?DOA=S"},
        {"http://h/a?x=1&doa=1#f", "http://h/a?x=1&doa=S#f"},
        {"http://h/a?DOA&y=2", "http://h/a?DOA=S&y=2"},
        // Only an item named DOA is a stamp.
        {"http://h/a?DOAX=1", "http://h/a?DOAX=1&DOA=S"},
        {"http://h/a?x=DOA", "http://h/a?x=DOA&DOA=S"},
        {"http://h/a#DOA=1", "http://h/a?DOA=S#DOA=1"},
        {"http://h/DOA", "http://h/DOA?DOA=S"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NavStamp::apply(c.address, "S"), c.stamped) << c.address;
}

TEST(ErrorPage, KeepsTheSystemsTextWithBothLinks)
{
    EXPECT_EQ(ErrorPage::address("http://h/x.aspx?a=1&b=2", "http://h/"),
              "ABOUT:页面访问错误：<a href ='http://h/x.aspx?a=1&amp;b=2'>http://h/x.aspx?a=1&amp;b=2</a>"
              "&nbsp;&nbsp;<a href='http://h/'>重登录</a>");
}

TEST(ErrorPage, EscapesEverythingThatCouldEndAnAttributeOrOpenATag)
{
    const struct { const char* text; const char* escaped; } cases[] = {
        {"plain 文字", "plain 文字"},
        {"a&b", "a&amp;b"},
        {"<script>", "&lt;script&gt;"},
        {"'x'", "&#39;x&#39;"},
        {"\"y\"", "&quot;y&quot;"},
        {"&lt;", "&amp;lt;"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorPage::escape(c.text), c.escaped) << c.text;
    const QString page = ErrorPage::address("http://h/'><img src=x onerror=alert(1)>", "http://h/\"><b>");
    EXPECT_FALSE(page.contains("<img")) << page.toStdString();
    EXPECT_FALSE(page.contains("<b>")) << page.toStdString();
    EXPECT_EQ(page.count("<a "), 2);
}

TEST(BrowserRules, NewWindowGoesToAPopupOnlyFromABiggerPageElsewhere)
{
    const struct { int elements; const char* configured; const char* location; bool popup; } cases[] = {
        {6, "http://h/login.aspx", "http://h/other.aspx", true},
        {5, "http://h/login.aspx", "http://h/other.aspx", false},
        {500, "http://h/login.aspx", "http://h/login.aspx", false},
        {500, "http://h/Login.aspx", "http://h/login.aspx", true}, // exact text, letter case counts
        {500, "http://h", "http://h/", true},
        {-1, "http://h/a", "http://h/b", false}, // nothing known about the page
    };
    for (const auto& c : cases)
        EXPECT_EQ(BrowserRules::newWindowGoesToPopup(c.elements, c.configured, c.location), c.popup)
            << c.elements << " " << c.configured << " " << c.location;
}

TEST(BrowserRules, NavigationErrorsAreHttpFailuresAndNetworkFailuresButNotAborts)
{
    const struct { bool failed; bool http; int code; bool error; } cases[] = {
        {true, true, 404, true},
        {false, true, 404, true},
        {true, true, 500, true},
        {false, true, 400, true},
        {false, true, 399, false},
        {false, true, 200, false},
        {true, false, -102, true}, // connection refused
        {true, false, -105, true}, // name not resolved
        {true, false, -3, false},  // aborted: a download or a newer navigation
        {false, false, 0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BrowserRules::isNavigationError({c.failed, c.http, c.code}), c.error)
            << c.failed << " " << c.http << " " << c.code;
}

TEST(BrowserRules, PlaceholderTitlesAreTheAddressAsTheEngineShowsIt)
{
    const struct { const char* title; const char* url; bool placeholder; } cases[] = {
        {"127.0.0.1:8080/a.html?x=1", "http://127.0.0.1:8080/a.html?x=1", true},
        {"127.0.0.1:8080", "http://127.0.0.1:8080/", true},
        {"about:blank", "about:blank", true},
        {"https://h/a", "https://h/a", true},
        {"h/中文", "http://h/%E4%B8%AD%E6%96%87", true},
        {"", "http://h/", true},
        {"OA登录", "http://h/Admin/Login.aspx", false},
        {"h", "http://h/a", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BrowserRules::isPlaceholderTitle(QString::fromUtf8(c.title), QUrl(c.url)), c.placeholder) << c.title;
}

TEST(BrowserRules, WindowFeatures)
{
    const struct { const char* features; std::optional<bool> resizable; bool left; bool top; } cases[] = {
        {"", std::nullopt, false, false},
        {"width=400,height=300", std::nullopt, false, false},
        {"width=400,height=300,resizable=no", false, false, false},
        {"resizable=0", false, false, false},
        {"resizable=yes", true, false, false},
        {"resizable=1", true, false, false},
        {"resizable", true, false, false},
        {" Resizable = NO ", false, false, false},
        {"left=10,top=20", std::nullopt, true, true},
        {"screenX=0", std::nullopt, true, false},
        {"screeny=5", std::nullopt, false, true},
    };
    for (const auto& c : cases) {
        const BrowserRules::WindowFeatures f = BrowserRules::parseWindowFeatures(c.features);
        EXPECT_EQ(f.resizable, c.resizable) << c.features;
        EXPECT_EQ(f.leftGiven, c.left) << c.features;
        EXPECT_EQ(f.topGiven, c.top) << c.features;
    }
}

QJsonObject json(const char* text)
{
    return QJsonDocument::fromJson(text).object();
}

TEST(PageScript, DecodesTheReportersReportsAndNothingElse)
{
    auto opening = PageScript::decode(json(R"({"k":"opening","n":12,"f":"width=1,resizable=no"})"));
    ASSERT_TRUE(opening);
    EXPECT_EQ(opening->kind, PageScript::Report::Opening);
    EXPECT_EQ(opening->elementCount, 12);
    EXPECT_EQ(opening->features, QString("width=1,resizable=no"));

    auto link = PageScript::decode(json(R"({"k":"opening","n":7,"f":null})"));
    ASSERT_TRUE(link);
    EXPECT_FALSE(link->features);

    auto loaded = PageScript::decode(json(R"({"k":"loaded"})"));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->kind, PageScript::Report::Loaded);
    EXPECT_EQ(loaded->elementCount, -1);

    auto move = PageScript::decode(json(R"({"k":"window","move":true,"size":false})"));
    ASSERT_TRUE(move);
    EXPECT_EQ(move->kind, PageScript::Report::WindowRequest);
    EXPECT_TRUE(move->moves);
    EXPECT_FALSE(move->sizes);

    auto closing = PageScript::decode(json(R"({"k":"closeRefused"})"));
    ASSERT_TRUE(closing);
    EXPECT_EQ(closing->kind, PageScript::Report::CloseRefused);

    auto error = PageScript::decode(json(R"({"k":"error","m":"Uncaught x","u":"http://h/a.js","l":7,"h":true})"));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind, PageScript::Report::ScriptError);
    EXPECT_EQ(error->message, "Uncaught x");
    EXPECT_EQ(error->source, "http://h/a.js");
    EXPECT_EQ(error->line, 7);
    EXPECT_TRUE(error->handled);

    for (const char* other : {R"({"k":"what"})", R"({"kind":"loaded"})", "{}"})
        EXPECT_FALSE(PageScript::decode(json(other))) << other;
}

TEST(FocusWalk, ResultOfTheScript)
{
    const FocusWalk::Result r = FocusWalk::result(QVariantMap{{"id", "input3"}, {"focused", 3}});
    EXPECT_EQ(r.lastId, "input3");
    EXPECT_EQ(r.focusedLevel, 3);
    EXPECT_EQ(FocusWalk::result(QVariant()).focusedLevel, -1);
    EXPECT_NE(FocusWalk::script(FocusWalk::Variant::MainWindow), FocusWalk::script(FocusWalk::Variant::PopUp));
}

}
