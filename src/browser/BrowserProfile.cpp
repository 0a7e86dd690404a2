#include "browser/BrowserProfile.h"

#include "browser/DownloadManager.h"
#include "browser/HostHooks.h"
#include "browser/HostLog.h"
#include "browser/HostRules.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QWebEngineNotification>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

#include <unistd.h>

namespace BrowserProfile {

namespace {
void presentNotification(std::unique_ptr<QWebEngineNotification> notification)
{
    // Permission is granted to the configured server's origin alone; asked again
    // here, as the address may have changed since.
    const bool allowed = HostHooks::homeAddress && HostHooks::showNotification
        && HostRules::sameOrigin(notification->origin(), QUrl::fromUserInput(HostHooks::homeAddress()));
    qCDebug(lcHost).noquote() << "notification" << notification->origin().toString() << allowed
                              << notification->title() << notification->message();
    if (!allowed)
        return;
    notification->show();
    HostHooks::showNotification(notification->title(), notification->message());
}
}

QWebEngineProfile* shared()
{
    static QWebEngineProfile* profile = [] {
        auto* p = new QWebEngineProfile(QStringLiteral("qarn"), QCoreApplication::instance());
        p->setPersistentCookiesPolicy(QWebEngineProfile::ForcePersistentCookies);
        p->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);
        p->settings()->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, true);
        p->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
        new DownloadManager(p);
        p->setNotificationPresenter(&presentNotification);
        return p;
    }();
    return profile;
}

void prepareEngineEnvironment()
{
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

}
