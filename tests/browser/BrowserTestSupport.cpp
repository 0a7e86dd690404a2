#include "BrowserTestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QScreen>
#include <QSignalSpy>

namespace BrowserTest {

bool load(WebBrowser& browser, const QString& address)
{
    QSignalSpy done(&browser, &WebBrowser::NavigateComplete2);
    browser.Navigate2(address);
    return TestSupport::waitUntil([&] { return done.count() > 0; }, std::chrono::seconds(15));
}

QVariant js(const WebBrowser& browser, const QString& script)
{
    auto out = std::make_shared<std::optional<QVariant>>();
    browser.execScript(script, [out](const QVariant& v) { *out = v; });
    TestSupport::waitUntil([&] { return out->has_value(); });
    return out->value_or(QVariant());
}

bool jsBecomes(const WebBrowser& browser, const QString& script, const QVariant& expected,
               std::chrono::milliseconds deadline)
{
    return TestSupport::waitUntil([&] { return js(browser, script) == expected; }, deadline);
}

bool activate(QWidget* window)
{
    QElapsedTimer asked;
    return TestSupport::waitUntil([&] {
        if (QApplication::activeWindow() == window)
            return true;
        if (!asked.isValid() || asked.elapsed() > 300) {
            window->raise();
            window->activateWindow();
            asked.start();
        }
        return false;
    });
}

QByteArray colourPage(const QByteArray& colour, const QByteArray& title)
{
    return "<!DOCTYPE html><html><head><title>" + title + "</title></head><body style='margin:0;background:" + colour
        + "'></body></html>";
}

QColor shownColour(const QWidget* widget, const QPoint& at)
{
    const QPoint global = widget->mapToGlobal(at);
    return widget->screen()->grabWindow(0, global.x(), global.y(), 1, 1).toImage().pixelColor(0, 0);
}

QByteArray pageWithElements(int elements, const QByteArray& script)
{
    // html, head, title, body, script = 5; each <p> adds one.
    QByteArray page = "<!DOCTYPE html><html><head><title>" + QByteArray::number(elements) + " elements</title></head><body>";
    for (int i = 5; i < elements; ++i)
        page += "<p>p</p>";
    return page + "<script>" + script + "</script></body></html>";
}

void serveFrames(TestHttpServer& server)
{
    server.handle(QStringLiteral("/frames"), [](const TestHttpServer::Request& r) {
        const int depth = r.query.queryItemValue(QStringLiteral("depth")).toInt();
        const int level = r.query.queryItemValue(QStringLiteral("level")).toInt();
        const bool innerId = r.query.queryItemValue(QStringLiteral("innerId")) != u"0";
        const QByteArray n = QByteArray::number(level);
        QByteArray html = "<!DOCTYPE html><html><head><title>frames " + n + "</title></head><body>";
        html += (level == depth && !innerId) ? QByteArray("<input>") : "<input id=\"input" + n + "\">";
        if (level < depth) {
            const QByteArray next = QByteArray::number(level + 1);
            html += "<iframe id=\"f" + next + "\" name=\"f" + next + "\" src=\"/frames?depth=" + QByteArray::number(depth)
                + "&level=" + next + (innerId ? "" : "&innerId=0") + "\"></iframe>";
        }
        return TestHttpServer::Response{200, html + "</body></html>"};
    });
}

int focusedLevel(const WebBrowser& browser)
{
    return js(browser, QStringLiteral("(function () { var d = document, n = 0, deepest = -1;"
                                      " while (d) { if (d.hasFocus()) deepest = n; var f = d.querySelector('iframe');"
                                      " d = f ? f.contentDocument : null; n++; } return deepest; })()"))
        .toInt();
}

namespace {
QtMessageHandler g_previousHandler = nullptr;
QStringList g_consoleMessages;
void captureConsole(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (context.category && QByteArray(context.category) == "js")
        g_consoleMessages << message;
    else
        g_previousHandler(type, context, message);
}
}

ConsoleLog::ConsoleLog()
{
    g_consoleMessages.clear();
    g_previousHandler = qInstallMessageHandler(captureConsole);
}

ConsoleLog::~ConsoleLog()
{
    qInstallMessageHandler(g_previousHandler);
}

QString ConsoleLog::text() const
{
    return g_consoleMessages.join(u'\n');
}

void ConsoleLog::clear()
{
    g_consoleMessages.clear();
}

QByteArray forgedReportsScript()
{
    return R"JS((function () {
  var reports = ['{"k":"closeRefused"}', '{"k":"close"}', '{"k":"opening","n":99,"f":"resizable=no,left=5,top=5"}',
                 '{"k":"window","move":true,"size":false}', '{"k":"loaded","n":99}', '{"k":"print"}'];
  reports.forEach(function (r) { console.debug('\x1bqarn:' + r); });
  var port = document.createComment('qarn-report-port');
  document.appendChild(port);
  [port, document, window].forEach(function (t) {
    reports.forEach(function (r) { t.dispatchEvent(new CustomEvent('qarn-report-port', {detail: r})); });
  });
  if (window.qt && qt.webChannelTransport)
    reports.forEach(function (r) {
      qt.webChannelTransport.send(JSON.stringify({type: 6, object: 'qarn', method: 'report', args: [JSON.parse(r)], id: 1}));
    });
})();)JS";
}

QString innermostInput(int depth)
{
    return QStringLiteral("(function () { var d = document, f; while ((f = d.querySelector('iframe'))) d = f.contentDocument;"
                          " return d.getElementById('input%1'); })()").arg(depth);
}

bool caretIn(const WebBrowser& browser, int level)
{
    return TestSupport::waitUntil([&] {
        const QWidget* focus = QApplication::focusWidget();
        return focus && (focus == &browser || browser.isAncestorOf(focus)) && focusedLevel(browser) == level;
    });
}

QString framesAddress(const TestHttpServer& server, int depth, bool innerId)
{
    return server.address(QStringLiteral("/frames?depth=%1&level=0%2").arg(depth).arg(innerId ? "" : "&innerId=0"));
}

}
