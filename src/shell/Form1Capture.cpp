// The capture hot key and menu item, and what a capture's hand-over asks of the
// main window: show up maximised, run the script in the visible page, keep the
// upload going after the capture has gone, tell the user when it fails.
#include "shell/Form1.h"

#include "browser/WebBrowser.h"
#include "capture/HotKey.h"
#include "capture/Screenshot.h"
#include "output/HandOverUpload.h"
#include "platform/BuildConfig.h"
#include "platform/KeyState.h"
#include "platform/Log.h"
#include "platform/RawKeyWatcher.h"
#include "shell/Module1.h"

#include <QSystemTrayIcon>

Screenshot* Form1::capture() const
{
    return m_capture && !m_capture->isUnloaded() ? m_capture.data() : nullptr;
}

void Form1::trySnap_Click()
{
    Screenshot::showModeless(m_capture)->setHost(this);
}

void Form1::startHotKeyWatch()
{
    if (RawKeyWatcher* keys = KeyState::watcher())
        connect(keys, &RawKeyWatcher::changed, this, &Form1::pollHotKey);
    else
        Timer3.start();
}

void Form1::pollHotKey()
{
    // All three are queried each time, so each one's "pressed since" bit stays
    // current. Holding the keys asks again on every tick; an open capture then
    // only comes forward.
    const std::int16_t shift = KeyState::GetAsyncKeyState(HotKey::VkShift);
    const std::int16_t leftWin = KeyState::GetAsyncKeyState(HotKey::VkLeftWin);
    const std::int16_t rightWin = KeyState::GetAsyncKeyState(HotKey::VkRightWin);
    constexpr std::int16_t Held = std::int16_t(0x8000);
    const bool held = HotKey::fires(shift & Held, leftWin & Held, rightWin & Held);
    if (HotKey::fires(shift, leftWin, rightWin)) {
        // Esc ended the capture while the keys were still down: that is not
        // asking for a new one; releasing them and pressing again is.
        if (!(m_hotKeyHoldSeen && !capture()))
            trySnap_Click();
        m_hotKeyHoldSeen = held;
    }
    if (!held)
        m_hotKeyHoldSeen = false;
    if (KeyState::watcher()) {
        if (held && !Timer3.isActive())
            Timer3.start();
        else if (!held)
            Timer3.stop();
    }
}

bool Form1::showMainMaximized()
{
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
    show();
    raise();
    activateWindow();
    return isVisible() && !isMinimized();
}

void Form1::runInVisiblePage(const QString& script)
{
    if (WebBrowser1->isVisibleTo(this))
        WebBrowser1->execScript(script);
    else if (WebBrowser2->isVisibleTo(this))
        WebBrowser2->execScript(script);
}

void Form1::upload(const QString& localPath, const QString& remoteName)
{
    FtpUpload::Request request;
    request.address = QString::fromUtf8(BuildConfig::FtpAddress);
    request.user = QString::fromUtf8(BuildConfig::FtpUser);
    request.password = QString::fromUtf8(BuildConfig::FtpPassword);
    request.localPath = localPath;
    // The main window keeps the upload: the capture window is gone long before it ends.
    auto* job = new HandOverUpload(request, remoteName, this);
    connect(job, &HandOverUpload::failed, this, &Form1::handOverFailed);
    job->start();
}

void Form1::handOverFailed(const QString& reason)
{
    const QString title = QStringLiteral("截图发送失败");
    qCDebug(lcTray) << "tray message:" << title << reason;
    if (QSystemTrayIcon* icon = Module1::TrayIcon())
        icon->showMessage(title, reason, QSystemTrayIcon::Warning);
}
