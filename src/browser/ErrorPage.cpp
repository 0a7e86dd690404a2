#include "browser/ErrorPage.h"

namespace ErrorPage {

QString escape(const QString& text)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += u"&amp;"; break;
        case '<': out += u"&lt;"; break;
        case '>': out += u"&gt;"; break;
        case '"': out += u"&quot;"; break;
        case '\'': out += u"&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

QString address(const QString& failedAddress, const QString& configuredAddress)
{
    const QString failed = escape(failedAddress);
    return u"ABOUT:页面访问错误：<a href ='" + failed + u"'>" + failed
        + u"</a>&nbsp;&nbsp;<a href='" + escape(configuredAddress) + u"'>重登录</a>";
}

}
