#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <thread>

// One FTP upload of a local file (libcurl on a worker thread of its own). The
// caller's thread never waits for the network: the result comes back as a
// signal through its event loop. Every transfer ends within bounded time: a
// connection that cannot be made, a server that stops answering and a data
// transfer that stalls all count as failures.
class FtpUpload : public QObject
{
    Q_OBJECT
public:
    struct Limits {
        int connectSeconds = 10; // to reach the server and read its greeting
        int stallSeconds = 15;   // no answer to a command, or no data moving
        int totalSeconds = 300;  // the whole transfer, however slowly it moves
    };
    struct Request {
        QString address;    // host:port
        QString user;
        QString password;
        QString localPath;
        QString remotePath; // absolute on the server, e.g. "/temppic/a.jpg"
        Limits limits;
    };

    explicit FtpUpload(QObject* parent = nullptr);
    // A transfer still running is cut off (within about a second).
    ~FtpUpload() override;

    // Starts the transfer; at most once per object.
    void start(const Request& request);
    bool isRunning() const { return m_running; }

signals:
    void done();
    // `reason` says in the user's words what went wrong.
    void failed(const QString& reason);

private:
    void finish(bool ok, const QString& reason);

    std::thread m_worker;
    std::shared_ptr<std::atomic_bool> m_abort = std::make_shared<std::atomic_bool>(false);
    bool m_running = false;
};
