#pragma once

#include <QObject>

class QSystemTrayIcon;

// Qt's X11 tray icon says nothing about a right-button double click, so a
// second right click within the double-click time would open no menu. The
// tray's owner expects a right-button-up for every right click; this filter
// reports such a double click as one more Context activation.
class TrayClicks : public QObject
{
    Q_OBJECT
public:
    // Lives as long as the icon.
    explicit TrayClicks(QSystemTrayIcon* icon);

    // Qt docks the icon in a fresh host widget on every show(): call after each.
    void attach();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QSystemTrayIcon* m_icon;
};
