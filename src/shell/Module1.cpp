#include "shell/Module1.h"

#include "platform/Log.h"
#include "platform/TrayClicks.h"
#include "platform/TrayHostWatcher.h"

#include <QCursor>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QSystemTrayIcon>

namespace Module1 {

namespace {

// Module-wide state, one set for the whole run.
QPointer<QMainWindow> TrayForm;
QPointer<QMenu> TrayMenu;
NotifyIconData g_trayData;
// Owned by the form: a form deleted without TrayRemove() must not leave them dangling.
QPointer<QSystemTrayIcon> g_icon;
QPointer<TrayHostWatcher> g_watcher;
int g_taskbarCreatedMsg = 0;
constexpr int TaskbarCreatedNumber = 0xC000; // registered messages live above 0xC000

enum class NotifyOp { Add, Modify, Delete };

// The tray call: applies the record's valid fields to the icon.
void Shell_NotifyIcon(NotifyOp op)
{
    if (op == NotifyOp::Delete) {
        if (g_icon) {
            g_icon->hide();
            g_icon->deleteLater();
            g_icon = nullptr;
        }
        return;
    }
    if (op == NotifyOp::Add && !g_icon) {
        g_icon = new QSystemTrayIcon(g_trayData.hWnd);
        QObject::connect(g_icon, &QSystemTrayIcon::activated, g_icon, [](QSystemTrayIcon::ActivationReason reason) {
            qCDebug(lcTray) << "activated" << reason;
            switch (reason) {
            // A double click ends with a second left-button-up.
            case QSystemTrayIcon::Trigger:
            case QSystemTrayIcon::DoubleClick: WindowProc(CallbackMessage, 0, LeftButtonUp); break;
            case QSystemTrayIcon::Context: WindowProc(CallbackMessage, 0, RightButtonUp); break;
            default: WindowProc(CallbackMessage, 0, 0); break;
            }
        });
        new TrayClicks(g_icon);
    }
    if (!g_icon)
        return;
    if (g_trayData.uFlags & IconValid)
        g_icon->setIcon(g_trayData.hIcon);
    if (g_trayData.uFlags & TipValid)
        g_icon->setToolTip(ShownTip(g_trayData.szTip));
    if (op == NotifyOp::Add) {
        // Re-dock even when Qt still believes the icon is shown.
        g_icon->hide();
        g_icon->show();
        if (auto* clicks = g_icon->findChild<TrayClicks*>())
            clicks->attach();
    }
}

void fillForAdd()
{
    g_trayData.uID = 0;
    g_trayData.hWnd = TrayForm;
    g_trayData.cbSize = 88;
    g_trayData.hIcon = TrayForm ? TrayForm->windowIcon() : QIcon();
    g_trayData.uCallbackMessage = CallbackMessage;
}

} // namespace

QString PadTip(const QString& text)
{
    return text.left(TipLength).leftJustified(TipLength, u' ');
}

QString ShownTip(const QString& szTip)
{
    // The blanks fill a fixed-size record; shown, they only make an empty box wider.
    qsizetype end = szTip.size();
    while (end > 0 && szTip.at(end - 1) == u' ')
        --end;
    return szTip.left(end);
}

void TrayInstall(QMainWindow* form, QMenu* menu)
{
    TrayForm = form;
    TrayMenu = menu;
    // The "window procedure" is our hook on the tray host's restarts.
    if (!g_watcher) {
        g_watcher = new TrayHostWatcher(form);
        QObject::connect(g_watcher, &TrayHostWatcher::TaskbarCreated, form,
                         [] { WindowProc(g_taskbarCreatedMsg, 0, 0); });
    }
    fillForAdd();
    g_trayData.uFlags = MessageValid | IconValid;
    Shell_NotifyIcon(NotifyOp::Add);
}

void TraySetTip(const QString& text)
{
    g_trayData.szTip = PadTip(text);
    g_trayData.uFlags = TipValid;
    Shell_NotifyIcon(NotifyOp::Modify);
}

void TraySetIcon(const StdPicture& picture)
{
    if (picture.type != StdPicture::Icon)
        return;
    g_trayData.hIcon = picture.icon;
    g_trayData.uFlags = IconValid;
    Shell_NotifyIcon(NotifyOp::Modify);
}

void TrayRemove()
{
    g_trayData.uFlags = 0;
    Shell_NotifyIcon(NotifyOp::Delete);
    delete g_watcher.data();
}

int RegisterTaskbarCreated()
{
    g_taskbarCreatedMsg = TaskbarCreatedNumber;
    return g_taskbarCreatedMsg;
}

int TaskbarCreatedMsg()
{
    return g_taskbarCreatedMsg;
}

long WindowProc(int message, long /*wParam*/, long lParam)
{
    if (message != 0 && message == g_taskbarCreatedMsg && g_icon) {
        fillForAdd();
        g_trayData.uFlags = MessageValid | IconValid;
        Shell_NotifyIcon(NotifyOp::Add);
        TraySetTip(QStringLiteral("QARN"));
    }
    if (message == CallbackMessage && TrayForm) {
        if (lParam == LeftButtonUp) {
            // 6750 twips tells the design size (6225 of client width) from the full-screen layout.
            const int widthTwips = TrayForm->frameGeometry().width() * 15;
            if (widthTwips > 6750)
                TrayForm->setWindowState((TrayForm->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
            else
                TrayForm->setWindowState(TrayForm->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
            TrayForm->show();
            TrayForm->raise();
            TrayForm->activateWindow();
            return 0;
        }
        if (lParam == RightButtonUp) {
            if (TrayMenu) {
                TrayMenu->popup(QCursor::pos());
                qCDebug(lcTray) << "menu popped up at" << QCursor::pos() << "visible" << TrayMenu->isVisible();
            }
            return 0;
        }
    }
    return 0; // nothing else to pass on to: Qt's own handling already ran
}

const NotifyIconData& TrayData()
{
    return g_trayData;
}

QSystemTrayIcon* TrayIcon()
{
    return g_icon;
}

bool Installed()
{
    return g_icon != nullptr;
}

}
