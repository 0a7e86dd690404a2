#pragma once

#include <QObject>
#include <QStringList>
#include <QTcpServer>

// A tiny web server on 127.0.0.1 that answers every request with a small page
// and remembers the requested paths, so tests can see what a browser opened.
// A query item bg=RRGGBB gives the page that background colour.
class LocalPage : public QObject
{
    Q_OBJECT
public:
    explicit LocalPage(QObject* parent = nullptr);

    bool isListening() const { return m_server.isListening(); }
    // "127.0.0.1:PORT" + path: an address without a scheme.
    QString hostAndPath(const QString& path) const;
    QString url(const QString& path) const { return u"http://" + hostAndPath(path); }
    // Request targets in arrival order, as sent (percent-encoded).
    const QStringList& requests() const { return m_requests; }

private:
    void onConnection();

    QTcpServer m_server;
    QStringList m_requests;
};
