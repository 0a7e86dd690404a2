// The hand-over script run in a real page that offers the web system's
// messenger: awkward paths reach VovAZ.Base64 exactly as they are.
#include "BrowserTestSupport.h"

#include "output/HandOverScript.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// The messenger sits in a frame, reached through "ifr" + the hidden field's value.
const QByteArray MessengerPage = R"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>m</title></head><body>
<input type="hidden" id="txtImMenuId" value="Im">
<iframe id="im" srcdoc="<script>var VovAZ = {Base64: function (p, d) { parent.received.push([p, d]); }};</script>"></iframe>
<script>
var received = [];
var ifrIm = {ActiveWindow: {GetHtmlWindow: function () { return document.getElementById('im').contentWindow; }}};
</script></body></html>)";

TEST(HandOverScriptPage, AwkwardPathsReachTheMessengerExactly)
{
    TestHttpServer server;
    ASSERT_TRUE(server.start());
    server.page("/main", MessengerPage);
    WebBrowser browser;
    browser.resize(400, 300);
    browser.show();
    ASSERT_TRUE(BrowserTest::load(browser, server.address("/main")));
    ASSERT_TRUE(BrowserTest::jsBecomes(browser, "typeof document.getElementById('im').contentWindow.VovAZ", "object"));

    const QString data = "/9j/4AAQSkZJRgABAQ+/=";
    const QString paths[] = {
        "/tmp/it's/20260102030405007_abcdef.JPG",
        R"(/tmp/back\slash/a.JPG)",
        R"(/tmp/"quoted"/a.JPG)",
        "/tmp/line\nbreak/a.JPG",
        "/tmp/截图 文件夹/a.JPG",
        "/tmp/with blank/a.JPG",
        "/tmp/');alert(1);('/a.JPG",
        QString("/tmp/sep") + QChar(0x2028) + "x</script>/a.JPG",
    };
    int expected = 0;
    for (const QString& path : paths) {
        browser.execScript(HandOverScript::script(path, data));
        ++expected;
        ASSERT_TRUE(BrowserTest::jsBecomes(browser, "received.length", expected)) << path.toStdString();
        const QJsonArray got = QJsonDocument::fromJson(BrowserTest::js(browser, "JSON.stringify(received[received.length - 1])").toString().toUtf8()).array();
        EXPECT_EQ(got.at(0).toString(), path);
        EXPECT_EQ(got.at(1).toString(), data);
    }
}

}
