#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Private-profile (INI) files as the Windows profile functions keep them, so that a
// file written here and one written there stay interchangeable:
//  - section and key names match without regard to letter case (first match wins);
//  - blanks around names and values are not part of them, and one pair of quotes
//    around a value is dropped;
//  - the file is in the legacy Chinese code page (GBK) on disk;
//  - a write creates the file, the section and the key as needed, replaces an
//    existing key's value, and keeps every other line (other sections, keys,
//    comments, even undecodable bytes) byte for byte, its own line end included;
//    lines the write adds end in CRLF.
// Unlike the Windows functions a value is never cut to a buffer size, a write never
// leaves a half-written file (the new file is renamed into place), and a file that
// an editor saved as UTF-8 with a byte-order mark is read and written as UTF-8, its
// mark kept.
namespace ProfileFile {

// The value, or nothing when the file, the section or the key is missing.
std::optional<QString> readString(const QString& file, const QString& section, const QString& key);

// Like GetPrivateProfileInt: an optionally signed decimal number at the start of
// the value ("12abc" reads 12, "abc" reads 0); `fallback` when the key is missing.
qint64 readInt(const QString& file, const QString& section, const QString& key, qint64 fallback);

// Returns false when the file could not be written; the old file is then untouched
// and `reason` (when given) says why, in the system's words. A file that exists but
// cannot be read is never written over.
bool writeString(const QString& file, const QString& section, const QString& key, const QString& value,
                 QString* reason = nullptr);

// Why a file that exists cannot be read; nothing when it is readable or missing.
std::optional<QString> unreadable(const QString& file);

// GBK conversion used for the file; undecodable bytes become U+FFFD, characters
// GBK cannot hold (and broken surrogate halves) become "?".
QString fromLegacy(const QByteArray& bytes);
QByteArray toLegacy(const QString& text);

}
