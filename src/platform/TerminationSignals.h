#pragma once

#include <QObject>

class QSocketNotifier;

// The requests to end that a desktop session or a person sends (SIGTERM, SIGINT,
// SIGHUP) reach the program through its event loop, so that it ends the normal way
// and tidies up (tray icon, single-instance lock). The signal handler only writes
// one byte to a socket; everything else runs on the user-interface thread. A
// second request of the same kind ends the program at once.
class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    // Installs the handlers on first use; lives until the program ends.
    static TerminationSignals* instance();

signals:
    void received(int signalNumber);

private:
    TerminationSignals();
    void readPending();

    QSocketNotifier* m_notifier = nullptr;
};
