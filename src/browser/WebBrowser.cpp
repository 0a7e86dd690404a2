#include "browser/WebBrowser.h"

#include "browser/BrowserProfile.h"
#include "browser/CertificateBar.h"
#include "browser/CertificatePins.h"
#include "browser/FindBar.h"
#include "browser/HostHooks.h"
#include "browser/HostLog.h"
#include "browser/HostRules.h"
#include "browser/PagePrinter.h"
#include "browser/SignInDialog.h"
#include "browser/SignInMemory.h"
#include "browser/WebPage.h"

#include <QAuthenticator>
#include <QCryptographicHash>
#include <QMessageBox>
#include <QPointer>
#include <QShortcut>
#include <QSslCertificate>
#include <QWheelEvent>
#include <QWebEngineCertificateError>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineScript>

namespace {
const QUrl AboutBase(QStringLiteral("about:blank"));
}

WebBrowser::WebBrowser(QWidget* parent)
    : QWebEngineView(parent)
    , m_page(new WebPage(BrowserProfile::shared(), this))
    , m_printer(new PagePrinter(this))
    , m_findBar(new FindBar(this))
    , m_certificateBar(new CertificateBar(this))
{
    setPage(m_page);
    installHostKeys();
    connect(m_page, &QWebEnginePage::printRequested, this, [this] { onPrintAsked(true); });
    connect(m_page, &WebPage::printAsked, this, [this] { onPrintAsked(false); });
    connect(m_page, &QWebEnginePage::loadStarted, this, [this] { m_printByEngine = m_printByPage = false; });
    connect(m_page, &QWebEnginePage::certificateError, this, &WebBrowser::onCertificateError);
    connect(m_page, &QWebEnginePage::authenticationRequired, this,
            [this](const QUrl& url, QAuthenticator* authenticator) {
                onAuthenticationRequired(HostRules::serverKey(url), authenticator, false);
            });
    connect(m_page, &QWebEnginePage::proxyAuthenticationRequired, this,
            [this](const QUrl&, QAuthenticator* authenticator, const QString& proxyHost) {
                onAuthenticationRequired(proxyHost, authenticator, true);
            });
    connect(m_page, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl& origin, QWebEnginePage::Feature feature) {
                if (feature != QWebEnginePage::Notifications)
                    return;
                // Only the configured server's own pages may notify; a frame of another origin asks in its own name.
                const bool granted = HostHooks::homeAddress
                    && HostRules::sameOrigin(origin, QUrl::fromUserInput(HostHooks::homeAddress()));
                qCDebug(lcHost) << "notification permission" << origin << granted;
                m_page->setFeaturePermission(origin, feature,
                                             granted ? QWebEnginePage::PermissionGrantedByUser
                                                     : QWebEnginePage::PermissionDeniedByUser);
            });
    connect(m_certificateBar, &CertificateBar::trustClicked, this, &WebBrowser::trustCertificate);
    connect(m_page, &QWebEnginePage::loadFinished, this, &WebBrowser::onLoadFinished);
    connect(m_page, &QWebEnginePage::loadingChanged, this, &WebBrowser::onLoadingChanged);
    connect(m_page, &QWebEnginePage::titleChanged, this, &WebBrowser::onTitleChanged);
    connect(m_page, &QWebEnginePage::geometryChangeRequested, this, &WebBrowser::onGeometryChangeRequested);
    connect(m_page, &QWebEnginePage::newWindowRequested, this, &WebBrowser::onNewWindowRequested);
    connect(m_page, &QWebEnginePage::windowCloseRequested, this, &WebBrowser::WindowClosing);
    connect(m_page, &WebPage::closeRefused, this, &WebBrowser::WindowClosing);
    connect(m_page, &WebPage::scriptError, this, &WebBrowser::ScriptError);
    connect(m_page, &QWebEnginePage::urlChanged, this, [this](const QUrl& url) {
        if (url != AboutBase) {
            m_aboutAddress.clear();
            m_shownRefusal.reset();
            m_certificateBar->hide();
        }
        if (!url.isEmpty())
            m_knownAddress = url.toString();
        onUrlChangedForZoom(url);
    });
}

bool WebBrowser::isAboutAddress(const QString& address)
{
    return address.startsWith(u"about:", Qt::CaseInsensitive);
}

void WebBrowser::Navigate2(const QString& address)
{
    if (isAboutAddress(address)) {
        m_shownRefusal.reset();
        m_certificateBar->hide();
        m_aboutAddress = address;
        m_page->setHtml(address.mid(6), AboutBase);
        return;
    }
    m_aboutAddress.clear();
    m_shownRefusal.reset();
    m_certificateBar->hide();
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
    // The engine may lose a zoom set before the page's own renderer took over.
    setZoomFactor(m_zoom / 100.0);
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
    // A refused certificate of the top-level page shows what is wrong, not the error page.
    if (m_refused && info.errorDomain() == QWebEngineLoadingInfo::CertificateErrorDomain && info.url() == m_refused->url) {
        const Refusal refusal = *std::exchange(m_refused, std::nullopt);
        showCertificatePage(refusal);
        return;
    }
    if (BrowserRules::isNavigationError(outcome))
        emit NavigateError(info.url().toString(), info.errorCode());
    else if (status == QWebEngineLoadingInfo::LoadSucceededStatus)
        SignInMemory::shared().accepted();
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

// --- host services -----------------------------------------------------------

void WebBrowser::installHostKeys()
{
    const auto key = [this](const QKeySequence& sequence, auto slot) {
        auto* shortcut = new QShortcut(sequence, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, slot);
    };
    key(QKeySequence::Print, &WebBrowser::printPage);
    key(QKeySequence::Find, &WebBrowser::openFindBar);
    key(QKeySequence::ZoomIn, &WebBrowser::zoomIn);
    key(QKeySequence(Qt::CTRL | Qt::Key_Equal), &WebBrowser::zoomIn);
    key(QKeySequence::ZoomOut, &WebBrowser::zoomOut);
    key(QKeySequence(Qt::CTRL | Qt::Key_0), &WebBrowser::resetZoom);
}

void WebBrowser::printPage()
{
    qCDebug(lcHost) << "print" << LocationURL();
    m_printer->start();
}

void WebBrowser::onPrintAsked(bool byEngine)
{
    // The engine does not say which frame called window.print, and would print
    // the whole page for a frame of another origin: print only when the top
    // document's own call was reported too, in whichever order the two arrive.
    (byEngine ? m_printByEngine : m_printByPage) = true;
    qCDebug(lcHost) << "print asked by" << (byEngine ? "engine" : "page") << m_printByEngine << m_printByPage;
    if (m_printByEngine && m_printByPage) {
        m_printByEngine = m_printByPage = false;
        printPage();
    }
}

void WebBrowser::openFindBar()
{
    m_findBar->open();
}

void WebBrowser::resizeEvent(QResizeEvent* event)
{
    QWebEngineView::resizeEvent(event);
    if (m_findBar->isVisible())
        m_findBar->place();
    m_certificateBar->setGeometry(0, 0, width(), m_certificateBar->sizeHint().height());
}

bool WebBrowser::event(QEvent* event)
{
    // The engine's render widget takes the wheel: watch it for Ctrl+wheel.
    if (event->type() == QEvent::ChildAdded) {
        if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()))
            child->installEventFilter(this);
    }
    return QWebEngineView::event(event);
}

bool WebBrowser::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            const int delta = wheel->angleDelta().y();
            if (delta > 0)
                zoomIn();
            else if (delta < 0)
                zoomOut();
            return true;
        }
    }
    return QWebEngineView::eventFilter(watched, event);
}

void WebBrowser::zoomIn()
{
    setZoom(HostRules::zoomIn(m_zoom));
}

void WebBrowser::zoomOut()
{
    setZoom(HostRules::zoomOut(m_zoom));
}

void WebBrowser::resetZoom()
{
    setZoom(HostRules::DefaultZoom);
}

void WebBrowser::setZoom(int percent)
{
    m_zoom = percent;
    setZoomFactor(percent / 100.0);
    qCDebug(lcHost) << "zoom" << m_zoomServer << percent;
    if (!m_zoomServer.isEmpty() && HostHooks::saveZoom)
        HostHooks::saveZoom(m_zoomServer, percent);
}

void WebBrowser::onUrlChangedForZoom(const QUrl& url)
{
    // Local pages (error and certificate pages, about:) keep the zoom of the server they stand in for.
    const QString server = HostRules::serverKey(url);
    if (server.isEmpty() || server == m_zoomServer)
        return;
    m_zoomServer = server;
    const int kept = HostHooks::loadZoom ? HostHooks::loadZoom(server) : 0;
    m_zoom = kept > 0 ? kept : HostRules::DefaultZoom;
    qCDebug(lcHost) << "zoom for" << server << m_zoom;
    setZoomFactor(m_zoom / 100.0);
}

void WebBrowser::onCertificateError(const QWebEngineCertificateError& certificateError)
{
    QWebEngineCertificateError error = certificateError;
    const QUrl url = error.url();
    const QString server = HostRules::serverKey(url);
    const QList<QSslCertificate> chain = error.certificateChain();
    const QString fingerprint = chain.isEmpty()
        ? QString()
        : CertificatePage::fingerprint(chain.first().digest(QCryptographicHash::Sha256));
    const CertificatePins pins(CertificatePins::defaultFile());
    // Only the very certificate the user trusted for this server; nothing else, ever.
    if (error.isOverridable() && pins.isTrusted(server, fingerprint)) {
        qCDebug(lcHost) << "certificate trusted" << server;
        error.acceptCertificate();
        return;
    }
    error.rejectCertificate();
    // A frame's or a resource's certificate is refused quietly: only the page's
    // own address offers the choice.
    if (url != m_page->mainFrameTarget()) {
        qCDebug(lcHost) << "certificate refused for a part of the page" << url;
        return;
    }
    Refusal refusal{url, {}};
    CertificatePage::Facts& facts = refusal.facts;
    facts.server = server;
    facts.fingerprint = fingerprint;
    facts.description = error.description();
    facts.changed = pins.pinned(server).has_value();
    facts.trustable = error.isOverridable() && !fingerprint.isEmpty();
    using CertificatePage::Problem;
    const auto problem = [&facts](Problem p) {
        if (!facts.problems.contains(p))
            facts.problems << p;
    };
    switch (error.type()) {
    case QWebEngineCertificateError::CertificateAuthorityInvalid:
        problem(!chain.isEmpty() && chain.first().isSelfSigned() ? Problem::SelfSigned : Problem::UnknownIssuer);
        break;
    case QWebEngineCertificateError::CertificateDateInvalid: problem(Problem::Expired); break;
    case QWebEngineCertificateError::CertificateCommonNameInvalid: problem(Problem::WrongName); break;
    case QWebEngineCertificateError::CertificateRevoked: problem(Problem::Revoked); break;
    default: problem(Problem::Other); break;
    }
    // The engine names one reason only; the user is told about the others too.
    if (!chain.isEmpty()) {
        const QSslCertificate& leaf = chain.first();
        const QDateTime now = QDateTime::currentDateTimeUtc();
        if (leaf.expiryDate() < now || leaf.effectiveDate() > now)
            problem(Problem::Expired);
        const auto names = leaf.subjectAlternativeNames();
        if (!CertificatePage::namesMatch(url.host(), names.values(QSsl::DnsEntry), names.values(QSsl::IpAddressEntry)))
            problem(Problem::WrongName);
    }
    qCDebug(lcHost) << "certificate refused" << server << error.type() << facts.problems.size() << fingerprint;
    m_refused = refusal;
}

void WebBrowser::showCertificatePage(const Refusal& refusal)
{
    m_page->setHtml(CertificatePage::html(refusal.facts), AboutBase);
    // The control still shows where it was going.
    m_aboutAddress = refusal.url.toString();
    m_shownRefusal = refusal;
    m_certificateBar->showFor(refusal.facts.server, refusal.facts.trustable);
    m_certificateBar->setGeometry(0, 0, width(), m_certificateBar->sizeHint().height());
}

void WebBrowser::trustCertificate()
{
    if (!m_shownRefusal || !m_shownRefusal->facts.trustable)
        return;
    const Refusal refusal = *m_shownRefusal;
    const CertificatePins pins(CertificatePins::defaultFile());
    if (!pins.pin(refusal.facts.server, refusal.facts.fingerprint)) {
        QMessageBox::warning(window(), CertificatePage::title(),
                             QStringLiteral("无法保存对此证书的信任：%1").arg(pins.file()));
        return;
    }
    qCDebug(lcHost) << "certificate pinned" << refusal.facts.server << refusal.facts.fingerprint;
    Navigate2(refusal.url.toString());
}

void WebBrowser::onAuthenticationRequired(const QString& server, QAuthenticator* authenticator, bool proxy)
{
    const QString realm = authenticator->realm();
    const QString key = SignInMemory::key((proxy ? u"proxy " : u"") + server, realm);
    SignInMemory& memory = SignInMemory::shared();
    if (const std::optional<SignInMemory::Account> account = memory.offer(key)) {
        qCDebug(lcHost) << "sign-in from memory" << server << realm;
        authenticator->setUser(account->user);
        authenticator->setPassword(account->password);
        return;
    }
    qCDebug(lcHost) << "sign-in asked" << server << realm;
    const QPointer<WebBrowser> self(this);
    const QPointer<SignInDialog> dialog = new SignInDialog(server, realm, proxy, window());
    dialog->setUser(memory.lastUser(key));
    const bool accepted = dialog->exec() == QDialog::Accepted;
    if (!dialog || !self) {
        // The window went while the dialog was open.
        if (authenticator && self)
            *authenticator = QAuthenticator();
        return;
    }
    const SignInMemory::Account account{dialog->user(), dialog->password()};
    const bool remember = dialog->remember();
    delete dialog.data();
    if (!accepted) {
        // Cancelled: the engine gives up and the page fails as without the dialog.
        *authenticator = QAuthenticator();
        return;
    }
    memory.setLastUser(key, account.user);
    if (remember)
        memory.remember(key, account);
    authenticator->setUser(account.user);
    authenticator->setPassword(account.password);
}
