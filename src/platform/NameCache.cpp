#include "platform/NameCache.h"

#include <QProcess>
#include <QStandardPaths>

namespace NameCache {

namespace {
int g_count = 0;
}

void flush()
{
    ++g_count;
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("resolvectl"));
    if (tool.isEmpty())
        return;
    QProcess p;
    p.setProgram(tool);
    p.setArguments({QStringLiteral("flush-caches")});
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.startDetached();
}

int flushCount()
{
    return g_count;
}

}
