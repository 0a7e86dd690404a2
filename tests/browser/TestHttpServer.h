#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QTcpServer>
#include <QUrl>
#include <QUrlQuery>

#include <functional>

// A tiny HTTP server on 127.0.0.1 for browser tests: pages by path, a log of
// the requests that reached it. One request per connection.
class TestHttpServer : public QObject
{
    Q_OBJECT
public:
    struct Request {
        QByteArray method;
        QString path;
        QUrlQuery query;
        QByteArray body;
        QUrlQuery form() const { return QUrlQuery(QString::fromUtf8(body)); }
    };
    struct Response {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "text/html; charset=utf-8";
        QList<QPair<QByteArray, QByteArray>> headers;
    };
    using Handler = std::function<Response(const Request&)>;

    explicit TestHttpServer(QObject* parent = nullptr);

    bool start();
    QUrl url(const QString& pathAndQuery = QStringLiteral("/")) const;
    QString address(const QString& pathAndQuery = QStringLiteral("/")) const { return url(pathAndQuery).toString(); }

    void page(const QString& path, const QByteArray& html) { m_routes[path] = Response{200, html}; }
    void route(const QString& path, Response response) { m_routes[path] = std::move(response); }
    void handle(const QString& path, Handler handler) { m_handlers[path] = std::move(handler); }

    QList<Request> requests(const QString& path = {}) const;

    // A port on 127.0.0.1 where nothing listens.
    static int closedPort();

private:
    void onConnection();

    QTcpServer m_server;
    QMap<QString, Response> m_routes;
    QMap<QString, Handler> m_handlers;
    QList<Request> m_log;
};
