#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

// Names of one hand-over: the temporary JPEG, the name it gets on the FTP server
// and the link under which the web system shows it.
//
// Both names share one stem: the zero-padded local time "yyyymmddhhnnss", its
// milliseconds and a short random part, so that two hand-overs in the same
// second, on different days or by different users of the shared FTP account
// never meet.
namespace HandOverNames {

// The system's temporary folder with a trailing "/": TEMP, else TMPDIR, else /tmp.
QString tempFolder(const QString& temp, const QString& tmpdir);
QString tempFolder(); // from the environment

// "yyyymmddhhnnss" + milliseconds (3 digits) + "_" + six lower-case hex digits of `random`.
QString stem(const QDateTime& now, quint32 random);

QString localName(const QString& stem);  // stem + ".JPG"
// The stem with the extension of the local path's last three characters, lower-cased.
QString remoteName(const QString& stem, const QString& localPath);
QString remotePath(const QString& remoteName); // "/temppic/" + name
QString viewLink(const QString& remoteName);

// Creates a new, empty temporary file in `folder` under a fresh name and returns
// its path; an existing file is never reused. No value when the folder cannot
// take a file; `error` then holds the system's reason.
std::optional<QString> reserveTempFile(const QString& folder, const QDateTime& now,
                                       const std::function<quint32()>& random, QString* error = nullptr);

}
