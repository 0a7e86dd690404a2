#include "capture/FileTypeNames.h"

#include <QFileInfo>

QIcon FileTypeNames::icon(const QFileInfo& info) const
{
    return icon(info.isDir() ? Folder : File);
}

QString FileTypeNames::type(const QFileInfo& info) const
{
    if (info.isDir())
        return QStringLiteral("文件夹");
    const QString suffix = info.suffix();
    return suffix.isEmpty() ? QStringLiteral("文件") : suffix.toUpper() + QStringLiteral(" 文件");
}
