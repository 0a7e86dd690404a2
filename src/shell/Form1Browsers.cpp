// Events of the two browsers: new windows, failed navigations, titles and the
// message notice, the stamp on the stand-by browser's navigations, pages that
// close themselves, and the focus restore on activation.
#include "shell/Form1.h"

#include "browser/BrowserRules.h"
#include "browser/DownloadManager.h"
#include "browser/ErrorPage.h"
#include "browser/FocusWalk.h"
#include "browser/NavStamp.h"
#include "browser/WebBrowser.h"
#include "platform/NameCache.h"
#include "popup/NewWindow.h"
#include "settings/Setup.h"
#include "shell/Module1.h"

#include <QApplication>
#include <QDateTime>
#include <QLineEdit>
#include <QSystemTrayIcon>

namespace {

// A new pop-up window, hidden; it decides itself whether and when to show.
WebBrowser* openPopup()
{
    return NewWindow::create()->WebBrowser1;
}

}

void Form1::connectBrowsers()
{
    // New windows of the entry page: the stand-by browser takes over, unless the
    // page has left the configured address and is more than a bare stub.
    WebBrowser1->setNewWindow2Handler([this](const NewWindow2Request& request) -> WebBrowser* {
        if (BrowserRules::newWindowGoesToPopup(request.elementCount, m_setup->URL->text(), WebBrowser1->LocationURL()))
            return openPopup();
        WebBrowser1->hide();
        showInFront(WebBrowser2);
        WebBrowser2->setRegisterAsBrowser(true);
        WebBrowser2->setSilent(true);
        return WebBrowser2;
    });
    WebBrowser2->setNewWindow2Handler([](const NewWindow2Request&) { return openPopup(); });

    connect(WebBrowser1, &WebBrowser::NavigateComplete2, this, [this] {
        if (isVisible())
            EnterSiteLayout();
    });
    connect(WebBrowser2, &WebBrowser::NavigateComplete2, this, [this] {
        if (isVisible())
            EnterSiteLayout();
    });

    connect(WebBrowser1, &WebBrowser::TitleChange, this, &Form1::TitleChange);
    connect(WebBrowser2, &WebBrowser::TitleChange, this, &Form1::TitleChange);

    connect(WebBrowser1, &WebBrowser::NavigateError, this, [this](const QString& address) { NavigateError(WebBrowser1, address); });
    connect(WebBrowser2, &WebBrowser::NavigateError, this, [this](const QString& address) { NavigateError(WebBrowser2, address); });

    // A page closing itself ends the program when it is the page on screen. The
    // entry page that handed over to WebBrowser2 and then closes itself stays,
    // hidden: nothing closes unless we close it.
    connect(WebBrowser1, &WebBrowser::WindowClosing, this, [this] {
        if (WebBrowser1->isVisibleTo(this))
            QuitApp();
    });
    connect(WebBrowser2, &WebBrowser::WindowClosing, this, [this] {
        if (WebBrowser2->isVisibleTo(this))
            QuitApp();
    });

    // Every navigation of the stand-by browser carries a fresh stamp, so no cache
    // answers it, also a navigation back to an address stamped earlier.
    WebBrowser2->setBeforeNavigate2Handler([](QString& address, bool) {
        address = NavStamp::apply(address, NavStamp::text(QDateTime::currentDateTime()));
    });

    WebBrowser1->setScriptErrorsHandled(true);
    connect(WebBrowser1, &WebBrowser::ScriptError, this, &Form1::objWind_onerror);

    DownloadManager::tellDone = [](const QString& title, const QString& text) {
        if (QSystemTrayIcon* icon = Module1::TrayIcon())
            icon->showMessage(title, text);
    };
}

void Form1::objWind_onerror(const QString&, const QString&, int)
{
    // The page's error handler already returned true (setScriptErrorsHandled):
    // the error counts as handled and nothing is shown.
}

void Form1::NavigateError(WebBrowser* browser, const QString& address)
{
    NameCache::flush();
    const QString page = ErrorPage::address(address, m_setup->URL->text());
    if (browser == WebBrowser1) {
        if (WebBrowser1->isVisibleTo(this)) {
            WebBrowser2->hide();
            showInFront(WebBrowser1);
            WebBrowser1->Navigate2(page);
        }
    } else if (WebBrowser2->isVisibleTo(this)) {
        WebBrowser2->hide();
        showInFront(WebBrowser1);
        WebBrowser1->Navigate2(page);
    }
}

void Form1::showInFront(WebBrowser* browser)
{
    // Both browsers lie on the same place: a browser shown for the user is only
    // seen when it is also the upper one (re-login leaves the other visible too).
    browser->show();
    browser->raise();
}

void Form1::TitleChange(const QString& text)
{
    setWindowTitle(text);
    if (text.contains(u"来消息了")) {
        Module1::TraySetTip(text);
        if (!Timer2.isActive())
            Timer2.start();
    }
}

void Form1::Timer2_Timer()
{
    if (isVisible()) {
        Timer2.stop();
        return;
    }
    Module1::TraySetIcon(IconToggle ? Picture2 : Picture1);
    IconToggle = !IconToggle;
}

void Form1::Form_Paint()
{
    Timer2.stop();
    Module1::TraySetTip(m_setup->Title->text());
    Module1::TraySetIcon(Picture1);
}

void Form1::pollActivation()
{
    const bool active = QApplication::activeWindow() == this;
    if (WasActive && !active)
        WasActive = false;
    if (!WasActive && active) {
        WasActive = true;
        if (WebBrowser1->isVisibleTo(this))
            RestorePageFocus(WebBrowser1);
        else if (WebBrowser2->isVisibleTo(this))
            RestorePageFocus(WebBrowser2);
    }
}

void Form1::RestorePageFocus(WebBrowser* browser)
{
    browser->RestorePageFocus(FocusWalk::Variant::MainWindow);
}
