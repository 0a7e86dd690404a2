#include "browser/HostRules.h"

#include <algorithm>
#include <array>

namespace HostRules {

namespace {
// The steps browsers commonly offer; the engine accepts 25 % to 500 %.
constexpr std::array<int, 15> Steps{25, 33, 50, 67, 75, 80, 90, 100, 110, 125, 150, 175, 200, 250, 300};

int defaultPort(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https" || scheme == u"wss")
        return url.port(443);
    if (scheme == u"http" || scheme == u"ws")
        return url.port(80);
    return url.port(-1);
}
}

bool sameOrigin(const QUrl& a, const QUrl& b)
{
    if (!a.isValid() || !b.isValid() || a.host().isEmpty() || b.host().isEmpty())
        return false;
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
        && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && defaultPort(a) == defaultPort(b);
}

QString serverKey(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return {};
    return url.host().toLower() + u':' + QString::number(defaultPort(url));
}

int zoomIn(int percent)
{
    const auto it = std::upper_bound(Steps.begin(), Steps.end(), percent);
    return it == Steps.end() ? Steps.back() : *it;
}

int zoomOut(int percent)
{
    const auto it = std::lower_bound(Steps.begin(), Steps.end(), percent);
    return it == Steps.begin() ? Steps.front() : *(it - 1);
}

int parseZoom(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok && v >= Steps.front() && v <= Steps.back() ? v : 0;
}

}
