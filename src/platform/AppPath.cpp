#include "platform/AppPath.h"

#include <QCoreApplication>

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

void setForTesting(const QString& folder, const QString& executable)
{
    g_folder = folder;
    g_executable = executable;
}

}
