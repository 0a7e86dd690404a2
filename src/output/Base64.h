#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

// Base64 text of files and byte strings (RFC 4648 standard alphabet, "=" padding,
// one line without breaks), for handing a picture file to the web page.
namespace Base64 {

// The Base64 text of the file's bytes; no value when the file cannot be opened
// or read.
std::optional<QString> EncodeFile(const QString& path);

// The Base64 text of `bytes`.
QString EncodeBytes(QByteArrayView bytes);

// True when the file can be opened for reading (a locked or unreadable file, or a
// folder, counts as missing).
bool FileExists(const QString& path);

}
