#include "browser/NavigationInterceptor.h"

#include <algorithm>

NavigationInterceptor::NavigationInterceptor(QObject* parent)
    : QWebEngineUrlRequestInterceptor(parent)
{
}

void NavigationInterceptor::interceptRequest(QWebEngineUrlRequestInfo& info)
{
    // Called on the GUI thread (Qt 6).
    if (!m_rewrite)
        return;
    const auto type = info.resourceType();
    if (type != QWebEngineUrlRequestInfo::ResourceTypeMainFrame && type != QWebEngineUrlRequestInfo::ResourceTypeSubFrame)
        return;
    const QUrl url = info.requestUrl();
    if (url.scheme() != u"http" && url.scheme() != u"https")
        return;
    const QString before = QString::fromUtf8(url.toEncoded());
    const auto own = std::find(m_redirects.begin(), m_redirects.end(), before);
    if (own != m_redirects.end()) {
        m_redirects.erase(own);
        return;
    }
    QString address = before;
    m_rewrite(address, type == QWebEngineUrlRequestInfo::ResourceTypeMainFrame);
    if (address == before)
        return;
    // The engine's redirect keeps the method and the body, so form posts arrive whole.
    const QUrl target = QUrl::fromEncoded(address.toUtf8());
    info.redirect(target);
    // Bounded: a redirect that never comes back (the navigation was dropped) is forgotten in time.
    m_redirects.push_back(QString::fromUtf8(target.toEncoded()));
    if (m_redirects.size() > 32)
        m_redirects.pop_front();
}
