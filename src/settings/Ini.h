#pragma once

#include <QString>

#include <optional>

// The settings file: AppKey + ".ini" beside the executable, or in the user's
// configuration folder where the program's folder may not be written (see
// AppPath::settingsFolder). Every routine opens
// the file afresh; the live values are held by the settings dialog's fields.
namespace INI {

QString IniFilePath(const QString& baseName);

// The stored value; a missing or empty one is written back as `fallback` and returned.
QString ReadIniString(const QString& section, const QString& key, const QString& fallback);

// The stored number narrowed to 16 bits; nothing when it does not fit (callers
// skip the step, as they skip any failing step).
std::optional<qint16> ReadIniInt(const QString& section, const QString& key, int fallback);

// Returns false when the value could not be written (read-only folder, full disk,
// a settings file that is there but cannot be read); `reason` then says why, in the
// system's words, so that a caller can tell the user.
bool WriteIniString(const QString& section, const QString& key, const QString& value, QString* reason = nullptr);

// Numbers are written the way a numeric-to-text conversion with a sign slot does:
// " 0", " 5", "-1".
bool WriteIniInt(const QString& section, const QString& key, int value, QString* reason = nullptr);
QString FormatIniInt(int value);

// Why the settings file cannot be read although it is there (reads then give the
// defaults and writes leave it alone); nothing when it is readable or missing.
std::optional<QString> UnreadableReason();

}
