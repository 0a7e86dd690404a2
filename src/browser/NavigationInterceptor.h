#pragma once

#include <QWebEngineUrlRequestInterceptor>

#include <QString>

#include <deque>
#include <functional>

// Sees every request of one page before it leaves; offers the page's
// navigations (top-level and frames, http and https) to a hook that may
// rewrite the address, and sends the request to the rewritten address instead.
// A request to an address it has just sent a request to is its own redirect
// coming back: that one passes unchanged, so a navigation is rewritten once.
class NavigationInterceptor : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT
public:
    // address: the request's address, to be rewritten in place; topLevel: not a frame.
    using Rewrite = std::function<void(QString& address, bool topLevel)>;

    explicit NavigationInterceptor(QObject* parent = nullptr);

    void setRewrite(Rewrite rewrite) { m_rewrite = std::move(rewrite); }

    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

private:
    Rewrite m_rewrite;
    std::deque<QString> m_redirects; // addresses sent to, not yet seen back; the newest last
};
