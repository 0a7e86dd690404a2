#include "browser/NavigationInterceptor.h"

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
    QString address = before;
    m_rewrite(address, type == QWebEngineUrlRequestInfo::ResourceTypeMainFrame);
    // The engine's redirect keeps the method and the body, so form posts arrive whole.
    if (address != before)
        info.redirect(QUrl::fromEncoded(address.toUtf8()));
}
