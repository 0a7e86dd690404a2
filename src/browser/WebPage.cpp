#include "browser/WebPage.h"

#include <QWebEngineNewWindowRequest>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include <utility>

namespace {
const QString ScriptName = QStringLiteral("qarn-page");
}

WebPage::WebPage(QWebEngineProfile* profile, QObject* parent)
    : QWebEnginePage(profile, parent)
    , m_interceptor(new NavigationInterceptor(this))
{
    setUrlRequestInterceptor(m_interceptor);
    installScript();
}

void WebPage::setMarkErrorsHandled(bool on)
{
    if (on == m_markErrorsHandled)
        return;
    m_markErrorsHandled = on;
    installScript();
}

void WebPage::installScript()
{
    for (const QWebEngineScript& old : scripts().find(ScriptName))
        scripts().remove(old);
    QWebEngineScript s;
    s.setName(ScriptName);
    // Main world: it has to wrap the page's own window.open and window.close.
    s.setWorldId(QWebEngineScript::MainWorld);
    s.setInjectionPoint(QWebEngineScript::DocumentCreation);
    s.setRunsOnSubFrames(true);
    s.setSourceCode(PageScript::source(m_markErrorsHandled));
    scripts().insert(s);
}

void WebPage::adopt(QWebEngineNewWindowRequest& request)
{
    request.openIn(this);
    setUrlRequestInterceptor(m_interceptor);
}

std::optional<PageScript::Report> WebPage::takeOpening()
{
    return std::exchange(m_opening, std::nullopt);
}

std::optional<PageScript::Report> WebPage::takeWindowRequest()
{
    if (m_windowRequests.empty())
        return std::nullopt;
    // GCC 12 wrongly thinks the moved optional<QString> member may be uninitialized.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
    std::optional<PageScript::Report> r(std::move(m_windowRequests.front()));
#pragma GCC diagnostic pop
    m_windowRequests.pop_front();
    return r;
}

void WebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                       const QString& source)
{
    const std::optional<PageScript::Report> report = PageScript::decode(message);
    if (!report) {
        if (!(m_silent && level == ErrorMessageLevel))
            QWebEnginePage::javaScriptConsoleMessage(level, message, line, source);
        return;
    }
    switch (report->kind) {
    case PageScript::Report::Loaded:
        m_lastElementCount = report->elementCount;
        break;
    case PageScript::Report::Opening:
        if (report->elementCount >= 0)
            m_lastElementCount = report->elementCount;
        m_opening = report;
        break;
    case PageScript::Report::WindowRequest:
        // Bounded: a request the engine drops (a window without a host) never comes back.
        if (m_windowRequests.size() >= 16)
            m_windowRequests.pop_front();
        m_windowRequests.push_back(*report);
        break;
    case PageScript::Report::CloseRefused:
        emit closeRefused();
        break;
    case PageScript::Report::ScriptError:
        emit scriptError(report->message, report->source, report->line);
        break;
    }
}
