#include "DemoServer.h"

#include "support/TestSupport.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

DemoServer::DemoServer(const QStringList& arguments)
{
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(QStringLiteral("/usr/bin/python3"),
                    QStringList{QStringLiteral(QARN_SOURCE_DIR "/demo/server.py"), "--http-port", "0", "--ftp-port", "0",
                                "--data", m_data.path()}
                        + arguments);
    const QString ports = m_data.filePath("ports.json");
    TestSupport::waitUntil([&] { return QFile::exists(ports) || m_process.state() == QProcess::NotRunning; },
                           std::chrono::seconds(20));
    const QJsonObject p = QJsonDocument::fromJson(TestSupport::readFile(ports)).object();
    m_ftpPort = p.value("ftp").toInt();
    m_httpPort = p.value("http").toInt();
}

DemoServer::~DemoServer()
{
    m_process.terminate();
    if (!m_process.waitForFinished(5000))
        m_process.kill();
    m_process.waitForFinished(5000);
}

QByteArray DemoServer::uploaded(const QString& name) const
{
    return TestSupport::readFile(m_data.filePath("temppic/" + name));
}

QString DemoServer::log() const
{
    return QString::fromUtf8(TestSupport::readFile(m_data.filePath("demo.log"))) + QString::fromUtf8(TestSupport::readFile(m_data.filePath("ftp.log")));
}
