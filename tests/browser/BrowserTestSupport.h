#pragma once

#include "TestHttpServer.h"

#include "browser/WebBrowser.h"
#include "support/TestSupport.h"

#include <QColor>
#include <QVariant>

#include <memory>
#include <optional>

// Waiting on the browser: loads and scripts run in another process.
namespace BrowserTest {

// Navigate2 and wait for NavigateComplete2; false on timeout.
bool load(WebBrowser& browser, const QString& address);

// Runs a script in the page's top-level window and waits for its value.
QVariant js(const WebBrowser& browser, const QString& script);

// Waits until the script's value equals `expected`.
bool jsBecomes(const WebBrowser& browser, const QString& script, const QVariant& expected,
               std::chrono::milliseconds deadline = std::chrono::seconds(10));

// Makes a window the active one, asking the window manager again until it is.
bool activate(QWidget* window);

// A page filled with one colour (a CSS colour such as "#ff0000"), nothing else.
QByteArray colourPage(const QByteArray& colour, const QByteArray& title = "colour");

// The colour the screen shows at a point of a widget: the real pixel, as the
// user sees it, whatever lies on top.
QColor shownColour(const QWidget* widget, const QPoint& at);

// A page with `elements` elements in all (html, head, title, body and <p>s),
// running `script` from the body's last element (a <script>, counted).
QByteArray pageWithElements(int elements, const QByteArray& script = {});

// Nested frames: level L holds an input "inputL" (no id at the innermost level
// when innerId is false) and, above `depth`, an iframe "f(L+1)" (id and name).
void serveFrames(TestHttpServer& server);
QString framesAddress(const TestHttpServer& server, int depth, bool innerId = true);

// A script expression for the input of those frames' innermost level.
QString innermostInput(int depth);

// Which level of those frames holds the keyboard focus (-1: none).
int focusedLevel(const WebBrowser& browser);

// Waits until the caret is at that level of those frames, as the user sees it:
// the browser has its window's keyboard focus and the page's focus is there.
bool caretIn(const WebBrowser& browser, int level);

// The pages' console messages as the engine prints them, while it lives. A page
// message logged last marks that every earlier message of that page has arrived.
class ConsoleLog
{
public:
    ConsoleLog();
    ~ConsoleLog();
    ConsoleLog(const ConsoleLog&) = delete;
    ConsoleLog& operator=(const ConsoleLog&) = delete;

    QString text() const;
    bool contains(const QString& text) const { return this->text().contains(text); }
    void clear();
};

// A script for a page or frame that tries to pass itself off as the page
// script: old-style console reports, events on a port of the page script's
// name, and a report channel of its own making, each claiming a refused
// window.close, a window.open with "resizable=no,left=5,top=5", a move and
// 99 elements.
QByteArray forgedReportsScript();

}
