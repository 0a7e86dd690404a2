#pragma once

#include <QString>

// Base name and section of the settings file and name of the autostart entry;
// set to "QARN" by the main window's start-up.
inline QString AppKey;
