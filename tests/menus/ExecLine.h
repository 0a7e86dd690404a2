#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// A strict reader of desktop entries' Exec lines, written from the format's rules
// independently of the program's writer: it undoes the string escapes, then the
// argument quoting, then "%%". Anything the rules do not allow (a reserved
// character outside quotes, an unknown escape, an unclosed quote, a field code)
// makes it return nothing.
namespace ExecLine {

std::optional<QStringList> parse(const QString& storedValue);

// The raw value of `key` in the [Desktop Entry] group of a UTF-8 file.
std::optional<QString> value(const QByteArray& file, const QString& key);

}
