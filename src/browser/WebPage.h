#pragma once

#include "browser/NavigationInterceptor.h"
#include "browser/PageScript.h"

#include <QWebEnginePage>

#include <deque>
#include <optional>

class PageReceiver;
class QWebChannel;
class QWebEngineNewWindowRequest;

// The page behind a WebBrowser: injects the page script into every document,
// receives its reports over the script's own web channel, keeps script errors
// quiet when silent, and routes the page's navigations through its own
// request interceptor.
class WebPage : public QWebEnginePage
{
    Q_OBJECT
public:
    explicit WebPage(QWebEngineProfile* profile, QObject* parent = nullptr);

    // Silent: the page's console errors are not printed (no page shows dialogs for them anyway).
    bool silent() const { return m_silent; }
    void setSilent(bool silent) { m_silent = silent; }

    // Whether documents loaded from now on mark their script errors handled.
    bool marksErrorsHandled() const { return m_markErrorsHandled; }
    void setMarkErrorsHandled(bool on);

    void setBeforeNavigate(NavigationInterceptor::Rewrite rewrite) { m_interceptor->setRewrite(std::move(rewrite)); }

    // Takes a new window's contents into this page. The engine forgets the
    // page's interceptor with its old contents, so it is set again.
    void adopt(QWebEngineNewWindowRequest& request);

    // The top document's element count as last reported; -1 before any report.
    int lastElementCount() const { return m_lastElementCount; }

    // What the page reported just before it asked for a new window (once).
    std::optional<PageScript::Report> takeOpening();

    // The page's window requests (moveTo, resizeTo...) not yet seen by the engine, oldest first.
    std::optional<PageScript::Report> takeWindowRequest();

    // Where the top-level document is going (or went) last, redirects included.
    QUrl mainFrameTarget() const { return m_mainFrameTarget; }

signals:
    void closeRefused();
    // The top document called window.print (a frame's call does not count).
    void printAsked();
    void scriptError(const QString& message, const QString& source, int line);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                  const QString& source) override;

private:
    void installScripts();
    void onReport(const PageScript::Report& report);

    NavigationInterceptor* m_interceptor = nullptr;
    PageReceiver* m_receiver = nullptr;
    QWebChannel* m_channel = nullptr;
    bool m_silent = false;
    bool m_markErrorsHandled = false;
    int m_lastElementCount = -1;
    QUrl m_mainFrameTarget;
    std::optional<PageScript::Report> m_opening;
    std::deque<PageScript::Report> m_windowRequests;
};
