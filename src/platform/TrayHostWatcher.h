#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QTimer>

// Notices the desktop's tray host (re)starting: the X11 stand-in for the
// "TaskbarCreated" broadcast. A new tray host announces itself with a MANAGER
// message on the root window; the selection owner is polled as well, for hosts
// that do not announce.
class TrayHostWatcher : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT
public:
    explicit TrayHostWatcher(QObject* parent = nullptr);
    ~TrayHostWatcher() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    // A tray host took the selection after the one seen before (or after none).
    void TaskbarCreated();

private:
    void poll();

    QTimer m_timer;
    unsigned long m_owner = 0;
    unsigned long m_atom = 0;
    unsigned long m_manager = 0;
    void* m_display = nullptr;
};
