#include "TestHttpServer.h"

#include <QTcpSocket>

TestHttpServer::TestHttpServer(QObject* parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &TestHttpServer::onConnection);
}

bool TestHttpServer::start()
{
    return m_server.listen(QHostAddress::LocalHost, 0);
}

QUrl TestHttpServer::url(const QString& pathAndQuery) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(pathAndQuery));
}

QList<TestHttpServer::Request> TestHttpServer::requests(const QString& path) const
{
    QList<Request> out;
    for (const Request& r : m_log) {
        if (path.isEmpty() || r.path == path)
            out << r;
    }
    return out;
}

int TestHttpServer::closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const int port = probe.serverPort();
    probe.close();
    return port;
}

void TestHttpServer::onConnection()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            *buffer += socket->readAll();
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QList<QByteArray> lines = buffer->left(end).split('\n');
            qsizetype length = 0;
            for (const QByteArray& line : lines) {
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            }
            if (buffer->size() < end + 4 + length)
                return;
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            const QUrl target(QString::fromUtf8(first.value(1)));
            Request request{first.value(0), target.path(), QUrlQuery(target), buffer->mid(end + 4, length)};
            buffer->clear();
            m_log << request;

            Response response{404, "<!DOCTYPE html><title>404</title><p>not found</p>"};
            if (m_handlers.contains(request.path))
                response = m_handlers[request.path](request);
            else if (m_routes.contains(request.path))
                response = m_routes[request.path];

            QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + " X\r\nContent-Type: " + response.contentType
                + "\r\nContent-Length: " + QByteArray::number(response.body.size())
                + "\r\nCache-Control: no-store\r\nConnection: close\r\n";
            for (const auto& [name, value] : response.headers)
                out += name + ": " + value + "\r\n";
            socket->write(out + "\r\n" + response.body);
            socket->disconnectFromHost();
        });
    }
}
