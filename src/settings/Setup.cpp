#include "settings/Setup.h"

#include "browser/WebBrowser.h"
#include "platform/MsgBox.h"
#include "platform/Twips.h"
#include "settings/AppKey.h"
#include "settings/Ini.h"
#include "settings/SetupRules.h"
#include "shell/Form1.h"

#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Client area and controls, in twips (left, top, width, height).
constexpr int ClientWidthTwips = 8160;
constexpr int ClientHeightTwips = 3105;

void place(QWidget* w, int left, int top, int width, int height)
{
    w->setGeometry(Twips::toPixels(left), Twips::toPixels(top), Twips::toPixels(width), Twips::toPixels(height));
}

bool isEnter(const QKeyEvent* e)
{
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

}

Setup::Setup(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint)
{
    setWindowTitle(QStringLiteral("设置"));
    setFixedSize(Twips::toPixels(ClientWidthTwips), Twips::toPixels(ClientHeightTwips));

    // Created in tab order: Title, URL, then the buttons.
    Label2 = new QLabel(QStringLiteral("公司名称设置："), this);
    place(Label2, 480, 720, 1335, 255);
    Title = new QLineEdit(this);
    place(Title, 1800, 600, 6015, 375);
    Label1 = new QLabel(QStringLiteral("服务器地址："), this);
    place(Label1, 480, 1200, 1335, 255);
    URL = new QLineEdit(this);
    place(URL, 1800, 1080, 6015, 375);
    Command1 = new QPushButton(QStringLiteral("保存"), this);
    place(Command1, 5520, 2160, 1095, 375);
    Command2 = new QPushButton(QStringLiteral("取消"), this);
    place(Command2, 6840, 2160, 975, 375);
    setTabOrder(Title, URL);
    setTabOrder(URL, Command1);
    setTabOrder(Command1, Command2);

    // No default button: Enter saves only from the address field (URL_KeyPress);
    // Enter in the title field does nothing.
    Command1->setAutoDefault(false);
    Command2->setAutoDefault(false);

    connect(Command1, &QPushButton::clicked, this, &Setup::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &Setup::Command2_Click);
    URL->installEventFilter(this);
}

Form1* Setup::mainWindow() const
{
    return qobject_cast<Form1*>(parentWidget());
}

void Setup::Form_Activate()
{
    const QString replaced = SetupRules::replacePlaceholder(URL->text());
    if (replaced != URL->text())
        URL->setText(replaced);
}

void Setup::Command1_Click()
{
    URL->setText(SetupRules::addressToSave(URL->text()));
    QString reason;
    if (!INI::WriteIniString(AppKey, QStringLiteral("URL"), URL->text(), &reason)
        || !INI::WriteIniString(AppKey, QStringLiteral("Title"), Title->text(), &reason)) {
        // Nothing typed is lost: the dialog stays open with its fields as they are.
        MsgBox::show({QStringLiteral("设置未能保存到 %1：\n%2").arg(QDir::toNativeSeparators(INI::IniFilePath(AppKey)), reason),
                      MsgBox::Buttons::Ok, MsgBox::Icon::Critical, MsgBox::AppTitle});
        return;
    }
    if (Form1* form = mainWindow()) {
        form->WebBrowser2->hide();
        // Shown as the tray click shows it: a minimized window would stay off the screen.
        form->setWindowState(form->windowState() & ~Qt::WindowMinimized);
        form->show();
        form->raise();
        form->activateWindow();
        form->showInFront(form->WebBrowser1);
        form->WebBrowser1->Navigate2(URL->text());
    }
    hide();
}

void Setup::Command2_Click()
{
    // Typed text stays in the fields: they are the live settings even unsaved.
    hide();
}

void Setup::URL_KeyPress(int KeyAscii)
{
    if (KeyAscii == 13)
        Command1_Click();
}

bool Setup::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == URL && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (isEnter(key))
            URL_KeyPress(13);
    }
    return QDialog::eventFilter(watched, event); // the key goes on to the field
}

void Setup::keyPressEvent(QKeyEvent* event)
{
    // Enter presses the focused button and nothing else (there is no default button).
    if (isEnter(event)) {
        if (auto* button = qobject_cast<QPushButton*>(focusWidget()))
            button->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void Setup::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Showing the dialog activates it; the window manager's activation may come
    // later or not at all (another program has the focus), so run it here too.
    Form_Activate();
}

void Setup::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Form_Activate();
}
