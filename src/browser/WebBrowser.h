#pragma once

#include "browser/BrowserRules.h"
#include "browser/CertificatePage.h"
#include "browser/FocusWalk.h"

#include <QRect>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QWebEngineView>

#include <functional>
#include <optional>

class CertificateBar;
class FindBar;
class PagePrinter;
class QAuthenticator;
class QWebEngineCertificateError;
class QWebEngineLoadingInfo;
class QWebEngineNewWindowRequest;
class WebBrowser;
class WebPage;

// What a page asked for when it opened a new window.
struct NewWindow2Request {
    QUrl url;                              // the address the new window opens
    QRect geometry;                        // pixels; a size of 0 means not given
    bool userInitiated = false;
    int elementCount = -1;                 // the opener's top document when it asked; -1 unknown
    BrowserRules::WindowFeatures features; // from window.open's features, when given
};

// The browser control: a view over the shared profile with the control's
// properties, events and document queries. An "about:" address (any letter
// case) shows its text after "about:" as an HTML page while LocationURL keeps
// the "about:" address.
//
// The page runs in another process: document queries answer through callbacks,
// later, on the GUI thread. The callbacks may run after the browser is gone.
class WebBrowser : public QWebEngineView
{
    Q_OBJECT
public:
    // NewWindow2: returns the browser that is to show the new window (it takes
    // the page over at once), or nullptr to let nothing open.
    using NewWindow2Handler = std::function<WebBrowser*(const NewWindow2Request& request)>;
    // BeforeNavigate2: may rewrite the address of a navigation (top-level or
    // frame, http and https) before its request leaves.
    using BeforeNavigate2Handler = std::function<void(QString& address, bool topLevel)>;

    explicit WebBrowser(QWidget* parent = nullptr);

    void Navigate2(const QString& address);
    QString LocationURL() const;

    bool Silent() const;
    void setSilent(bool silent);

    bool RegisterAsBrowser() const { return m_registerAsBrowser; }
    void setRegisterAsBrowser(bool on) { m_registerAsBrowser = on; }

    // Whether a document has been loaded into the control.
    bool hasDocument() const { return m_hasDocument; }

    // Documents loaded from now on mark their script errors handled, as a
    // window.onerror handler returning true does; ScriptError still reports them.
    bool scriptErrorsHandled() const;
    void setScriptErrorsHandled(bool on);

    void setNewWindow2Handler(NewWindow2Handler handler) { m_newWindow2 = std::move(handler); }
    void setBeforeNavigate2Handler(BeforeNavigate2Handler handler);

    // --- document queries (top-level document) ---------------------------
    void queryElementCount(std::function<void(int count)> done) const;           // -1 on failure
    void queryActiveElementId(std::function<void(const QString& id)> done) const;
    void queryFrameNames(std::function<void(const QStringList& names)> done) const;
    // Runs a script in the top-level window, beside the page's own scripts.
    void execScript(const QString& script, std::function<void(const QVariant& value)> done = {}) const;
    // Gives the keyboard focus back to the innermost frame's active element:
    // when the walk focuses an element, the browser takes the keyboard focus
    // of its window too, so that typing reaches that element.
    void RestorePageFocus(FocusWalk::Variant variant, std::function<void(const FocusWalk::Result&)> done = {});

    WebPage* webPage() const { return m_page; }

    // --- host services: print, find, zoom, certificates --------------------
    // Ctrl+P, and the top document's window.print: the print dialog with a preview.
    void printPage();
    // Ctrl+F: the find bar over the page.
    FindBar* findBar() const { return m_findBar; }
    void openFindBar();
    // Ctrl+plus, Ctrl+minus, Ctrl+0, Ctrl+wheel; kept per server (HostHooks).
    int zoomPercent() const { return m_zoom; }
    void zoomIn();
    void zoomOut();
    void resetZoom();
    // The certificate page, while one shows; the bar's trust button calls trustCertificate().
    bool showsCertificatePage() const { return m_shownRefusal.has_value(); }
    CertificateBar* certificateBar() const { return m_certificateBar; }
    void trustCertificate();

    static bool isAboutAddress(const QString& address);

signals:
    // A navigation of the top-level page has completed.
    void NavigateComplete2(const QString& address);
    // A top-level navigation failed: network error (negative engine code) or HTTP status >= 400.
    void NavigateError(const QString& address, int code);
    // The page's own title (never the address that stands in for a missing one):
    // when it changes, and after every completed top-level load, changed or not.
    void TitleChange(const QString& text);
    // The page asked to close its window (window.close). Nothing closes by itself.
    void WindowClosing();
    // The page asked to move or size its window; pixels.
    void WindowSetLeft(int left);
    void WindowSetTop(int top);
    void WindowSetWidth(int width);
    void WindowSetHeight(int height);
    // window.open gave "resizable" for the window this browser now shows.
    void WindowSetResizable(bool resizable);
    // An uncaught script error of the page.
    void ScriptError(const QString& description, const QString& address, int line);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // A certificate refused for the top-level navigation, shown once its load fails.
    struct Refusal {
        QUrl url;
        CertificatePage::Facts facts;
    };

    void installHostKeys();
    void onPrintAsked(bool byEngine);
    void onCertificateError(const QWebEngineCertificateError& error);
    void showCertificatePage(const Refusal& refusal);
    // server: "host:port" of the page's server, or the proxy's host.
    void onAuthenticationRequired(const QString& server, QAuthenticator* authenticator, bool proxy);
    void onUrlChangedForZoom(const QUrl& url);
    void setZoom(int percent);
    void onLoadFinished(bool ok);
    void onLoadingChanged(const QWebEngineLoadingInfo& info);
    void onTitleChanged(const QString& title);
    void onGeometryChangeRequested(const QRect& geometry);
    void onNewWindowRequested(QWebEngineNewWindowRequest& request);
    void adoptNewWindow(QWebEngineNewWindowRequest& request, const NewWindow2Request& args);
    void emitGeometry(const QRect& geometry, bool leftGiven, bool topGiven);

    WebPage* m_page = nullptr;
    NewWindow2Handler m_newWindow2;
    QString m_aboutAddress;
    // The last address the page had (or a new window's, until its page commits
    // one): a download that takes a navigation over can leave the engine's
    // page without any, while the control still shows where it went.
    QString m_knownAddress;
    bool m_registerAsBrowser = false;
    bool m_hasDocument = false;
    bool m_adopting = false;

    PagePrinter* m_printer = nullptr;
    FindBar* m_findBar = nullptr;
    CertificateBar* m_certificateBar = nullptr;
    // window.print needs both the engine's request and the top document's own report.
    bool m_printByEngine = false;
    bool m_printByPage = false;
    std::optional<Refusal> m_refused;
    std::optional<Refusal> m_shownRefusal;
    QString m_zoomServer;
    int m_zoom = 100;
};
