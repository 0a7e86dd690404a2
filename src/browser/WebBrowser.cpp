#include "browser/WebBrowser.h"

#include "browser/BrowserProfile.h"
#include "browser/WebPage.h"

#include <QPointer>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineScript>

namespace {
const QUrl AboutBase(QStringLiteral("about:blank"));
}

WebBrowser::WebBrowser(QWidget* parent)
    : QWebEngineView(parent)
    , m_page(new WebPage(BrowserProfile::shared(), this))
{
    setPage(m_page);
    connect(m_page, &QWebEnginePage::loadFinished, this, &WebBrowser::onLoadFinished);
    connect(m_page, &QWebEnginePage::loadingChanged, this, &WebBrowser::onLoadingChanged);
    connect(m_page, &QWebEnginePage::titleChanged, this, &WebBrowser::onTitleChanged);
    connect(m_page, &QWebEnginePage::geometryChangeRequested, this, &WebBrowser::onGeometryChangeRequested);
    connect(m_page, &QWebEnginePage::newWindowRequested, this, &WebBrowser::onNewWindowRequested);
    connect(m_page, &QWebEnginePage::windowCloseRequested, this, &WebBrowser::WindowClosing);
    connect(m_page, &WebPage::closeRefused, this, &WebBrowser::WindowClosing);
    connect(m_page, &WebPage::scriptError, this, &WebBrowser::ScriptError);
    connect(m_page, &QWebEnginePage::urlChanged, this, [this](const QUrl& url) {
        if (url != AboutBase)
            m_aboutAddress.clear();
        if (!url.isEmpty())
            m_knownAddress = url.toString();
    });
}

bool WebBrowser::isAboutAddress(const QString& address)
{
    return address.startsWith(u"about:", Qt::CaseInsensitive);
}

void WebBrowser::Navigate2(const QString& address)
{
    if (isAboutAddress(address)) {
        m_aboutAddress = address;
        m_page->setHtml(address.mid(6), AboutBase);
        return;
    }
    m_aboutAddress.clear();
    m_page->load(QUrl::fromUserInput(address));
}

QString WebBrowser::LocationURL() const
{
    if (!m_aboutAddress.isEmpty())
        return m_aboutAddress;
    const QUrl url = m_page->url();
    return url.isEmpty() ? m_knownAddress : url.toString();
}

bool WebBrowser::Silent() const
{
    return m_page->silent();
}

void WebBrowser::setSilent(bool silent)
{
    m_page->setSilent(silent);
}

bool WebBrowser::scriptErrorsHandled() const
{
    return m_page->marksErrorsHandled();
}

void WebBrowser::setScriptErrorsHandled(bool on)
{
    m_page->setMarkErrorsHandled(on);
}

void WebBrowser::setBeforeNavigate2Handler(BeforeNavigate2Handler handler)
{
    m_page->setBeforeNavigate(std::move(handler));
}

void WebBrowser::onLoadFinished(bool ok)
{
    if (!ok)
        return;
    m_hasDocument = true;
    emit NavigateComplete2(LocationURL());
    // The engine reports titles only when they change; a page that loads again
    // with the same title (a message page that refreshes) must be seen again.
    onTitleChanged(m_page->title());
}

void WebBrowser::onLoadingChanged(const QWebEngineLoadingInfo& info)
{
    const auto status = info.status();
    if (status != QWebEngineLoadingInfo::LoadFailedStatus && status != QWebEngineLoadingInfo::LoadSucceededStatus)
        return;
    const BrowserRules::LoadOutcome outcome{status == QWebEngineLoadingInfo::LoadFailedStatus,
                                            info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain,
                                            info.errorCode()};
    if (BrowserRules::isNavigationError(outcome))
        emit NavigateError(info.url().toString(), info.errorCode());
}

void WebBrowser::onTitleChanged(const QString& title)
{
    if (!BrowserRules::isPlaceholderTitle(title, m_page->url()))
        emit TitleChange(title);
}

void WebBrowser::onGeometryChangeRequested(const QRect& geometry)
{
    // adoptNewWindow reports the new window's own request.
    if (m_adopting)
        return;
    // The engine sends the whole rectangle, repeating the place where the page
    // did not move the window; the page script said what the page asked for.
    if (const std::optional<PageScript::Report> request = m_page->takeWindowRequest()) {
        emitGeometry(request->sizes ? geometry : QRect(geometry.topLeft(), QSize()), request->moves, request->moves);
        return;
    }
    const QPoint at = window()->frameGeometry().topLeft();
    emitGeometry(geometry, geometry.x() != at.x(), geometry.y() != at.y());
}

void WebBrowser::emitGeometry(const QRect& geometry, bool leftGiven, bool topGiven)
{
    if (leftGiven)
        emit WindowSetLeft(geometry.x());
    if (topGiven)
        emit WindowSetTop(geometry.y());
    if (geometry.width() > 0)
        emit WindowSetWidth(geometry.width());
    if (geometry.height() > 0)
        emit WindowSetHeight(geometry.height());
}

void WebBrowser::onNewWindowRequested(QWebEngineNewWindowRequest& request)
{
    if (!m_newWindow2)
        return;
    const std::optional<PageScript::Report> opening = m_page->takeOpening();
    NewWindow2Request args;
    args.url = request.requestedUrl();
    args.geometry = request.requestedGeometry();
    args.userInitiated = request.isUserInitiated();
    args.elementCount = opening && opening->elementCount >= 0 ? opening->elementCount : m_page->lastElementCount();
    if (opening && opening->features)
        args.features = BrowserRules::parseWindowFeatures(*opening->features);
    WebBrowser* target = m_newWindow2(args);
    if (target)
        target->adoptNewWindow(request, args);
}

void WebBrowser::adoptNewWindow(QWebEngineNewWindowRequest& request, const NewWindow2Request& args)
{
    m_aboutAddress.clear();
    m_knownAddress = args.url.toString();
    m_adopting = true;
    m_page->adopt(request);
    m_adopting = false;
    // The engine gives no position unless the features do: (0, 0) then means "not given".
    emitGeometry(args.geometry, args.features.leftGiven, args.features.topGiven);
    if (args.features.resizable)
        emit WindowSetResizable(*args.features.resizable);
}

void WebBrowser::queryElementCount(std::function<void(int)> done) const
{
    m_page->runJavaScript(QStringLiteral("document.getElementsByTagName('*').length"), QWebEngineScript::ApplicationWorld,
                          [done = std::move(done)](const QVariant& v) {
                              bool ok = false;
                              const int n = v.toInt(&ok);
                              done(ok ? n : -1);
                          });
}

void WebBrowser::queryActiveElementId(std::function<void(const QString&)> done) const
{
    m_page->runJavaScript(QStringLiteral("document.activeElement ? document.activeElement.id : ''"),
                          QWebEngineScript::ApplicationWorld,
                          [done = std::move(done)](const QVariant& v) { done(v.toString()); });
}

void WebBrowser::queryFrameNames(std::function<void(const QStringList&)> done) const
{
    m_page->runJavaScript(QStringLiteral("Array.prototype.map.call(document.querySelectorAll('frame, iframe'),"
                                         " function (f) { return f.getAttribute('name') || ''; })"),
                          QWebEngineScript::ApplicationWorld,
                          [done = std::move(done)](const QVariant& v) { done(v.toStringList()); });
}

void WebBrowser::execScript(const QString& script, std::function<void(const QVariant&)> done) const
{
    m_page->runJavaScript(script, QWebEngineScript::MainWorld, [done = std::move(done)](const QVariant& v) {
        if (done)
            done(v);
    });
}

void WebBrowser::RestorePageFocus(FocusWalk::Variant variant, std::function<void(const FocusWalk::Result&)> done)
{
    m_page->runJavaScript(FocusWalk::script(variant), QWebEngineScript::ApplicationWorld,
                          [self = QPointer<WebBrowser>(this), done = std::move(done)](const QVariant& v) {
                              const FocusWalk::Result result = FocusWalk::result(v);
                              // The element has the page's focus; the keys reach it once the browser has the window's.
                              if (self && result.focusedLevel >= 0)
                                  self->setFocus(Qt::OtherFocusReason);
                              if (done)
                                  done(result);
                          });
}
