// Menu and tray-menu handlers, autorun and the exit question.
#include "shell/Form1.h"

#include "browser/WebBrowser.h"
#include "platform/AppPath.h"
#include "platform/Autostart.h"
#include "platform/MsgBox.h"
#include "platform/NameCache.h"
#include "settings/About.h"
#include "settings/AppKey.h"
#include "settings/Ini.h"
#include "settings/Setup.h"

#include <QAction>
#include <QLineEdit>

void Form1::mnuAutoRun_Click()
{
    // Qt's own toggle has been undone: the current mark is the state before the click.
    const bool on = !mnuAutoRun->isChecked();
    mnuAutoRun->setChecked(on);
    // The entry's outcome is not looked at: without it the marks and the file still toggle.
    if (on)
        Autostart::enable(AppKey, AppPath::executable());
    else
        Autostart::disable(AppKey);
    INI::WriteIniInt(AppKey, QStringLiteral("AUTORUN"), on ? -1 : 0);
    tryAutoRun->setChecked(mnuAutoRun->isChecked());
}

void Form1::tryAutoRun_Click()
{
    mnuAutoRun_Click();
}

void Form1::mnuSetup_Click()
{
    m_setup->show();
    m_setup->raise();
    m_setup->activateWindow();
}

void Form1::trySetup_Click()
{
    mnuSetup_Click();
}

void Form1::mnuAbout_Click()
{
    About* box = about();
    box->show();
    box->raise();
    box->activateWindow();
}

void Form1::mnuExit_Click()
{
    const MsgBox::Result answer = MsgBox::show({QStringLiteral("确认要退出吗？"), MsgBox::Buttons::YesNo,
                                                MsgBox::Icon::Question, MsgBox::AppTitle});
    if (answer == MsgBox::Yes)
        QuitApp();
}

void Form1::mnuExit1_Click()
{
    mnuExit_Click();
}

void Form1::mnuShow_Click()
{
    // Always full-screen, also before the working layout has been reached.
    applyFullScreenLayout();
    show();
    raise();
    activateWindow();
    Form_Resize();
}

void Form1::mnuHide_Click()
{
    hide(); // the tray icon stays
}

void Form1::tryRefresh_Click()
{
    NameCache::flush();
    showInFront(WebBrowser1); // WebBrowser2 keeps its visibility, behind it
    WebBrowser1->Navigate2(m_setup->URL->text());
    mnuShow_Click();
}
