#pragma once

#include <QString>

// The program's folder and executable (the application object's path and name).
// Tests point the program at a folder of their own with setForTesting().
namespace AppPath {

QString folder();     // without a trailing separator
QString executable(); // full path of the running executable

// Where the settings file lives: the program's folder while this user may write
// there (a portable copy, and a folder that is not there at all); otherwise, as
// for an installed program in a system folder, the user's configuration folder
// for it, $XDG_CONFIG_HOME/qarn (~/.config/qarn), made when it is missing.
QString settingsFolder();
void setForTesting(const QString& folder, const QString& executable = {});

}
