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
    const qsizetype q = base.indexOf(u'?');
    if (q >= 0) {
        // An address that carries an older stamp gets this one in its place.
        QStringList items = base.mid(q + 1).split(u'&');
        bool replaced = false;
        for (QString& item : items) {
            const QString name = item.section(u'=', 0, 0);
            if (name.compare(u"DOA", Qt::CaseInsensitive) == 0) {
                item = name + u'=' + stamp;
                replaced = true;
            }
        }
        if (replaced)
            return base.left(q + 1) + items.join(u'&') + fragment;
    }
    const QString sep = q >= 0 ? QStringLiteral("&DOA=") : QStringLiteral("?DOA=");
    return base + sep + stamp + fragment;
}

}
