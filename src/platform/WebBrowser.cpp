#include "platform/WebBrowser.h"

#include "platform/BrowserProfile.h"

#include <QWebEnginePage>

namespace {
const QUrl AboutBase(QStringLiteral("about:blank"));
}

WebBrowser::WebBrowser(QWidget* parent)
    : QWebEngineView(parent)
{
    setPage(new QWebEnginePage(BrowserProfile::shared(), this));
    connect(this, &QWebEngineView::loadFinished, this, &WebBrowser::onLoadFinished);
    connect(this, &QWebEngineView::urlChanged, this, [this](const QUrl& url) {
        if (url != AboutBase)
            m_aboutAddress.clear();
    });
}

bool WebBrowser::isAboutAddress(const QString& address)
{
    return address.startsWith(u"about:", Qt::CaseInsensitive);
}

void WebBrowser::Navigate2(const QString& address)
{
    if (isAboutAddress(address)) {
        m_aboutAddress = address;
        setHtml(address.mid(6), AboutBase);
        return;
    }
    m_aboutAddress.clear();
    load(QUrl::fromUserInput(address));
}

QString WebBrowser::LocationURL() const
{
    if (!m_aboutAddress.isEmpty())
        return m_aboutAddress;
    return url().toString();
}

void WebBrowser::onLoadFinished(bool ok)
{
    if (!ok)
        return;
    m_hasDocument = true;
    emit NavigateComplete2(LocationURL());
}
