#include "output/SaveAsRules.h"

namespace SaveAsRules {

QStringList nameFilters()
{
    QStringList filters;
    for (const Entry& e : Entries)
        filters << QString::fromUtf16(e.description) + QStringLiteral(" (") + QString::fromUtf16(e.pattern) + u')';
    return filters;
}

QString typeOf(const QString& path)
{
    const QString name = path.mid(path.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? name : name.mid(dot + 1);
}

}
