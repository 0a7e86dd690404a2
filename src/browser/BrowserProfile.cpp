#include "browser/BrowserProfile.h"

#include "browser/DownloadManager.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

#include <unistd.h>

namespace BrowserProfile {

QWebEngineProfile* shared()
{
    static QWebEngineProfile* profile = [] {
        auto* p = new QWebEngineProfile(QStringLiteral("qarn"), QCoreApplication::instance());
        p->setPersistentCookiesPolicy(QWebEngineProfile::ForcePersistentCookies);
        p->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);
        p->settings()->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, true);
        p->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
        new DownloadManager(p);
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
