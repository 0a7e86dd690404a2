#pragma once

#include "platform/StdPicture.h"

#include <QIcon>
#include <QString>

class QMainWindow;
class QMenu;
class QSystemTrayIcon;

// The program's one tray icon and the window procedure behind it.
namespace Module1 {

inline constexpr int CallbackMessage = 2025;
inline constexpr int LeftButtonUp = 514;
inline constexpr int RightButtonUp = 517;
inline constexpr int TipLength = 64;

enum Flags { MessageValid = 1, IconValid = 2, TipValid = 4 };

// The one record every tray call passes; each call sets only what it changes.
struct NotifyIconData {
    int cbSize = 0;
    QMainWindow* hWnd = nullptr;
    int uID = 0;
    int uFlags = 0;
    int uCallbackMessage = 0;
    QIcon hIcon;
    QString szTip; // always exactly TipLength characters once set
};

void TrayInstall(QMainWindow* form, QMenu* menu);
void TrayRemove();
void TraySetTip(const QString& text);
void TraySetIcon(const StdPicture& picture);

// The window procedure: tray callbacks (message 2025) and the tray restart.
// Returns 0 for what it handles, otherwise what the previous procedure returns.
long WindowProc(int message, long wParam, long lParam);

// Number registered for the tray host's restart broadcast.
int TaskbarCreatedMsg();
int RegisterTaskbarCreated();

// Observers for tests and for the window's own use.
const NotifyIconData& TrayData();
QSystemTrayIcon* TrayIcon();
bool Installed();

// The tip text padded with blanks or cut to the record's 64 characters.
QString PadTip(const QString& text);

// What the tray shows of the record's tip: its text without the padding.
QString ShownTip(const QString& szTip);

}
