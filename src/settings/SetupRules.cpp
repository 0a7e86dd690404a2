#include "settings/SetupRules.h"

namespace SetupRules {

QString replacePlaceholder(const QString& url)
{
    QString out = url;
    return out.replace(Placeholder, QStringLiteral("http://"), Qt::CaseSensitive);
}

QString addressToSave(const QString& url)
{
    if (url.contains(u"://"))
        return url;
    return u"http://" + url;
}

}
