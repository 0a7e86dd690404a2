#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Writing desktop entries (the freedesktop.org "Desktop Entry" format), as the
// session's autostart reads them.
namespace DesktopEntry {

// One argument of an Exec command line. An argument holding a reserved character
// (blank, tab, newline, " ' \ > < ~ | & ; $ * ? # ( ) `) is put in double quotes
// with " ` $ \ escaped by a backslash; any other argument is left bare.
QString quoteArgument(const QString& argument);

// A value of type string with the general escapes applied: \ as \\, newline as
// \n, tab as \t, carriage return as \r, and a leading blank as \s.
QString escapeString(const QString& value);

// The Exec value as stored in the file for a command line: percent signs doubled
// (no field codes), each argument quoted, joined by blanks, then string-escaped.
QString execValue(const QStringList& arguments);

// A complete UTF-8 autostart entry named `name` that starts `program` without
// arguments. The format forbids "=" in the program's path; such a path is still
// written quoted, which launchers accept.
QByteArray autostartEntry(const QString& name, const QString& program);

}
