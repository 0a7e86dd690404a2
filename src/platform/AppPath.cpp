#include "platform/AppPath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>

#include <unistd.h>

namespace AppPath {

namespace {
QString g_folder;
QString g_executable;
}

QString folder()
{
    return g_folder.isEmpty() ? QCoreApplication::applicationDirPath() : g_folder;
}

QString executable()
{
    return g_executable.isEmpty() ? QCoreApplication::applicationFilePath() : g_executable;
}

QString settingsFolder()
{
    const QString programFolder = folder();
    if (::access(QFile::encodeName(programFolder).constData(), W_OK) == 0 || (errno != EACCES && errno != EROFS))
        return programFolder;
    const QString user = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/qarn";
    QDir().mkpath(user); // a failure shows at the first write, which says why
    return user;
}

void setForTesting(const QString& folder, const QString& executable)
{
    g_folder = folder;
    g_executable = executable;
}

}
