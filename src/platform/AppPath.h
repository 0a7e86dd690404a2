#pragma once

#include <QString>

// The program's folder and executable (the application object's path and name).
// Tests point the program at a folder of their own with setForTesting().
namespace AppPath {

QString folder();     // without a trailing separator
QString executable(); // full path of the running executable
void setForTesting(const QString& folder, const QString& executable = {});

}
