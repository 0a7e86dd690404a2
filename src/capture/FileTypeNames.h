#pragma once

#include <QFileIconProvider>

// Icons and type names for the Save dialog's file list, told from names alone:
// the standard provider reads every listed file to guess its type, which hangs
// on device files that never end (/proc/kmsg) and crawls on slow folders.
class FileTypeNames : public QFileIconProvider
{
public:
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;
};
