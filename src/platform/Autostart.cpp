#include "platform/Autostart.h"

#include "platform/DesktopEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace Autostart {

QString folder()
{
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // Relative values are invalid by the base-directory rules and are ignored.
    const QString base = QDir::isAbsolutePath(config) ? config : QDir::homePath() + u"/.config";
    return QDir::cleanPath(base + u"/autostart");
}

QString entryPath(const QString& name)
{
    return folder() + u'/' + name + u".desktop";
}

bool enable(const QString& name, const QString& program)
{
    if (!QDir().mkpath(folder()))
        return false;
    QSaveFile file(entryPath(name));
    // Unbuffered: commit() does not notice a buffer flush that fails (a full disk),
    // and would put a cut entry in place of the old one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const QByteArray text = DesktopEntry::autostartEntry(name, program);
    if (file.write(text) != text.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool disable(const QString& name)
{
    const QString path = entryPath(name);
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        return true;
    return QFile::remove(path);
}

}
