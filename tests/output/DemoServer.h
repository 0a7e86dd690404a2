#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// The demo web system (demo/server.py) on free ports of 127.0.0.1, with its data
// in a folder of its own: a real FTP server (pyftpdlib) for upload tests.
class DemoServer
{
public:
    // Extra arguments go to the demo (e.g. "--ftp-password", "other").
    explicit DemoServer(const QStringList& arguments = {});
    ~DemoServer();

    bool started() const { return m_ftpPort > 0; }
    QString ftpAddress() const { return QStringLiteral("127.0.0.1:%1").arg(m_ftpPort); }
    int httpPort() const { return m_httpPort; }
    // The bytes the FTP server stored under temppic/ ("" when missing).
    QByteArray uploaded(const QString& name) const;
    QString log() const;

private:
    QTemporaryDir m_data;
    QProcess m_process;
    int m_ftpPort = 0;
    int m_httpPort = 0;
};
