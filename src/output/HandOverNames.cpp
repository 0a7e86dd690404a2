#include "output/HandOverNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace HandOverNames {

QString tempFolder(const QString& temp, const QString& tmpdir)
{
    QString folder = !temp.isEmpty() ? temp : !tmpdir.isEmpty() ? tmpdir : QStringLiteral("/tmp");
    folder = QDir::fromNativeSeparators(folder);
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

QString tempFolder()
{
    return tempFolder(qEnvironmentVariable("TEMP"), qEnvironmentVariable("TMPDIR"));
}

QString stem(const QDateTime& now, quint32 random)
{
    return now.toString(QStringLiteral("yyyyMMddHHmmsszzz")) + u'_'
        + QStringLiteral("%1").arg(random & 0xffffff, 6, 16, QLatin1Char('0'));
}

QString localName(const QString& stem)
{
    return stem + QStringLiteral(".JPG");
}

QString remoteName(const QString& stem, const QString& localPath)
{
    return stem + u'.' + localPath.right(3).toLower();
}

QString remotePath(const QString& remoteName)
{
    return QStringLiteral("/temppic/") + remoteName;
}

QString viewLink(const QString& remoteName)
{
    return QStringLiteral("/Admin/Mail/viewfile.aspx?f=/Files/uploadfile/temppic/") + remoteName;
}

std::optional<QString> reserveTempFile(const QString& folder, const QDateTime& now,
                                       const std::function<quint32()>& random, QString* error)
{
    // A clash is already unlikely; a few fresh draws make it practically impossible.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString path = folder + localName(stem(now, random()));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return path;
        if (error)
            *error = file.errorString();
        if (!QFileInfo::exists(path))
            return std::nullopt; // the folder itself refuses
    }
    return std::nullopt;
}

}
