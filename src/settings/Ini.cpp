#include "settings/Ini.h"

#include "platform/AppPath.h"
#include "platform/ProfileFile.h"
#include "settings/AppKey.h"

namespace INI {

namespace {
QString settingsFile()
{
    return IniFilePath(AppKey);
}
}

QString IniFilePath(const QString& baseName)
{
    return AppPath::settingsFolder() + u'/' + baseName + u".ini";
}

QString ReadIniString(const QString& section, const QString& key, const QString& fallback)
{
    const std::optional<QString> value = ProfileFile::readString(settingsFile(), section, key);
    if (!value || value->isEmpty()) {
        WriteIniString(section, key, fallback);
        return fallback;
    }
    return *value;
}

std::optional<qint16> ReadIniInt(const QString& section, const QString& key, int fallback)
{
    // The profile function hands back a 32-bit unsigned number: wrap like it does.
    const qint32 value = qint32(quint32(quint64(ProfileFile::readInt(settingsFile(), section, key, fallback))));
    if (value < -32768 || value > 32767)
        return std::nullopt;
    return qint16(value);
}

bool WriteIniString(const QString& section, const QString& key, const QString& value, QString* reason)
{
    return ProfileFile::writeString(settingsFile(), section, key, value, reason);
}

QString FormatIniInt(int value)
{
    return value < 0 ? QString::number(value) : u' ' + QString::number(value);
}

bool WriteIniInt(const QString& section, const QString& key, int value, QString* reason)
{
    return WriteIniString(section, key, FormatIniInt(value), reason);
}

std::optional<QString> UnreadableReason()
{
    return ProfileFile::unreadable(settingsFile());
}

}
