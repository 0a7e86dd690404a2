#include "browser/NavStamp.h"

#include <QStringList>

namespace NavStamp {

QString text(const QDateTime& localTime)
{
    return localTime.toString(QStringLiteral("yyyyMMddhhmmss"));
}

QString apply(const QString& address, const QString& stamp)
{
    const qsizetype hash = address.indexOf(u'#');
    const QString base = hash < 0 ? address : address.left(hash);
    const QString fragment = hash < 0 ? QString() : address.mid(hash);
    const QString sep = base.contains(u'?') ? QStringLiteral("&DOA=") : QStringLiteral("?DOA=");
    return base + sep + stamp + fragment;
}

bool carries(const QString& address)
{
    const qsizetype hash = address.indexOf(u'#');
    const QString base = hash < 0 ? address : address.left(hash);
    const qsizetype q = base.indexOf(u'?');
    if (q < 0)
        return false;
    const QStringList items = base.mid(q + 1).split(u'&');
    for (const QString& item : items) {
        if (item.section(u'=', 0, 0).compare(u"DOA", Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

}
