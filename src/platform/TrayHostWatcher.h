#pragma once

#include <QObject>
#include <QTimer>

// Notices the desktop's tray host (re)starting: the X11 stand-in for the
// "TaskbarCreated" broadcast. Watches the owner of the tray manager selection.
class TrayHostWatcher : public QObject
{
    Q_OBJECT
public:
    explicit TrayHostWatcher(QObject* parent = nullptr);

signals:
    // A tray host took the selection after the one seen before (or after none).
    void TaskbarCreated();

private:
    void poll();

    QTimer m_timer;
    unsigned long m_owner = 0;
    unsigned long m_atom = 0;
    void* m_display = nullptr;
};
