#include "browser/WebPage.h"

#include "browser/PageReceiver.h"

#include <QWebChannel>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include <utility>

namespace {
const QString HooksName = QStringLiteral("qarn-page-hooks");
const QString ReporterName = QStringLiteral("qarn-page-reporter");
// The reporter's world: the page's scripts run in the main world, our queries in the application world.
constexpr quint32 ReportWorld = QWebEngineScript::UserWorld;
}

WebPage::WebPage(QWebEngineProfile* profile, QObject* parent)
    : QWebEnginePage(profile, parent)
    , m_interceptor(new NavigationInterceptor(this))
    , m_receiver(new PageReceiver([this](const PageScript::Report& report) { onReport(report); }, this))
    , m_channel(new QWebChannel(this))
{
    setUrlRequestInterceptor(m_interceptor);
    // The channel lives in the reporter's world only: the page's own scripts never see it.
    m_channel->registerObject(QString::fromLatin1(PageScript::ReceiverName), m_receiver);
    setWebChannel(m_channel, ReportWorld);
    installScripts();
}

void WebPage::setMarkErrorsHandled(bool on)
{
    if (on == m_markErrorsHandled)
        return;
    m_markErrorsHandled = on;
    installScripts();
}

void WebPage::installScripts()
{
    const struct { const QString& name; quint32 world; QString source; } parts[] = {
        // The hooks wrap the page's own window.open and window.close: the page's world.
        {HooksName, QWebEngineScript::MainWorld, PageScript::hookSource(m_markErrorsHandled)},
        {ReporterName, ReportWorld, PageScript::reporterSource()},
    };
    for (const auto& part : parts) {
        for (const QWebEngineScript& old : scripts().find(part.name))
            scripts().remove(old);
        QWebEngineScript s;
        s.setName(part.name);
        s.setWorldId(part.world);
        s.setInjectionPoint(QWebEngineScript::DocumentCreation);
        s.setRunsOnSubFrames(true);
        s.setSourceCode(part.source);
        scripts().insert(s);
    }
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

bool WebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    if (isMainFrame)
        m_mainFrameTarget = url;
    return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
}

void WebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                       const QString& source)
{
    if (!(m_silent && level == ErrorMessageLevel))
        QWebEnginePage::javaScriptConsoleMessage(level, message, line, source);
}

void WebPage::onReport(const PageScript::Report& report)
{
    switch (report.kind) {
    case PageScript::Report::Loaded:
        m_lastElementCount = report.elementCount;
        break;
    case PageScript::Report::Opening:
        if (report.elementCount >= 0)
            m_lastElementCount = report.elementCount;
        m_opening = report;
        break;
    case PageScript::Report::WindowRequest:
        // Bounded: a request the engine drops (a window without a host) never comes back.
        if (m_windowRequests.size() >= 16)
            m_windowRequests.pop_front();
        m_windowRequests.push_back(report);
        break;
    case PageScript::Report::PrintAsked:
        emit printAsked();
        break;
    case PageScript::Report::CloseRefused:
        emit closeRefused();
        break;
    case PageScript::Report::ScriptError:
        emit scriptError(report.message, report.source, report.line);
        break;
    }
}
