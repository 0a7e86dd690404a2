#include "LocalPage.h"

#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>

LocalPage::LocalPage(QObject* parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &LocalPage::onConnection);
    m_server.listen(QHostAddress::LocalHost, 0);
}

QString LocalPage::hostAndPath(const QString& path) const
{
    return u"127.0.0.1:" + QString::number(m_server.serverPort()) + path;
}

void LocalPage::onConnection()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            if (!socket->property("head").toByteArray().isEmpty())
                return; // answered already
            QByteArray head = socket->peek(64 * 1024);
            if (!head.contains("\r\n\r\n"))
                return;
            socket->setProperty("head", head);
            const QList<QByteArray> words = head.left(head.indexOf("\r\n")).split(' ');
            QByteArray background = "#ffffff";
            if (words.size() >= 2) {
                m_requests << QString::fromLatin1(words[1]);
                const QUrlQuery query(QUrl::fromEncoded(words[1]).query());
                if (query.hasQueryItem(QStringLiteral("bg")))
                    background = '#' + query.queryItemValue(QStringLiteral("bg")).toLatin1();
            }
            const QByteArray body = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>page</title></head>"
                                    "<body style=\"margin:0;background:" + background + "\">page</body></html>";
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: "
                          + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
            socket->disconnectFromHost();
        });
    }
}
