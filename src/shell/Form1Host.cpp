// What the browser host needs from the main window: the configured server
// (the one origin that may notify), the tray for page notifications, and the
// settings file for the zoom kept per server.
#include "shell/Form1.h"

#include "browser/HostHooks.h"
#include "browser/HostRules.h"
#include "platform/Log.h"
#include "platform/ProfileFile.h"
#include "settings/AppKey.h"
#include "settings/Ini.h"
#include "settings/Setup.h"
#include "shell/Module1.h"

#include <QLineEdit>
#include <QSystemTrayIcon>

namespace {
// "[Zoom]" with one "host:port=percent" per server: a section older copies never read.
const QString ZoomSection = QStringLiteral("Zoom");
}

void Form1::connectHost()
{
    HostHooks::homeAddress = [this] { return m_setup->URL->text(); };
    HostHooks::showNotification = [this](const QString& title, const QString& text) {
        QSystemTrayIcon* icon = Module1::TrayIcon();
        if (!icon)
            return;
        // Clicking the message brings the main window, as "显示" does.
        connect(icon, &QSystemTrayIcon::messageClicked, this, &Form1::trayMessageClicked, Qt::UniqueConnection);
        const QString caption = title.isEmpty() ? m_setup->Title->text() : title;
        qCDebug(lcTray).noquote() << "message:" << caption << "|" << text;
        icon->showMessage(caption, text);
    };
    HostHooks::loadZoom = [](const QString& server) {
        const std::optional<QString> value = ProfileFile::readString(INI::IniFilePath(AppKey), ZoomSection, server);
        return value ? HostRules::parseZoom(*value) : 0;
    };
    HostHooks::saveZoom = [](const QString& server, int percent) {
        // A zoom that cannot be kept is no reason to bother the user.
        INI::WriteIniString(ZoomSection, server, QString::number(percent));
    };
}

void Form1::trayMessageClicked()
{
    qCDebug(lcTray) << "message clicked";
    mnuShow_Click();
}

void Form1::disconnectHost()
{
    HostHooks::homeAddress = {};
    HostHooks::showNotification = {};
    HostHooks::loadZoom = {};
    HostHooks::saveZoom = {};
}
