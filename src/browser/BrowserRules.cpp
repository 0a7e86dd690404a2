#include "browser/BrowserRules.h"

#include <QStringList>

namespace BrowserRules {

namespace {
constexpr int EngineAborted = -3;
}

bool newWindowGoesToPopup(int elementCount, const QString& configuredUrl, const QString& locationUrl)
{
    return elementCount > 5 && configuredUrl != locationUrl;
}

bool isNavigationError(const LoadOutcome& outcome)
{
    if (outcome.httpStatus)
        return outcome.code >= 400;
    return outcome.failed && outcome.code != EngineAborted;
}

bool isPlaceholderTitle(const QString& title, const QUrl& url)
{
    if (title.isEmpty())
        return true;
    if (url.isEmpty())
        return false;
    // The engine shows http addresses without "http://" and a bare host without its "/".
    const QString full = url.toDisplayString();
    QStringList forms{url.toString(), full};
    if (url.scheme() == u"http")
        forms << full.mid(7);
    for (qsizetype i = 0, n = forms.size(); i < n; ++i) {
        if (forms[i].endsWith(u'/'))
            forms << forms[i].chopped(1);
    }
    return forms.contains(title);
}

WindowFeatures parseWindowFeatures(const QString& features)
{
    // name[=value] items separated by commas; a name alone means yes.
    WindowFeatures out;
    const QStringList items = features.split(u',', Qt::SkipEmptyParts);
    for (const QString& item : items) {
        const QString name = item.section(u'=', 0, 0).trimmed().toLower();
        const QString value = item.contains(u'=') ? item.section(u'=', 1).trimmed().toLower() : QStringLiteral("yes");
        if (name == u"resizable") {
            bool isNumber = false;
            const int number = value.toInt(&isNumber);
            out.resizable = isNumber ? number != 0 : (value == u"yes" || value == u"true" || value.isEmpty());
        } else if (name == u"left" || name == u"screenx") {
            out.leftGiven = true;
        } else if (name == u"top" || name == u"screeny") {
            out.topGiven = true;
        }
    }
    return out;
}

}
