#pragma once

#include <QLoggingCategory>

// Off unless asked for, e.g. QT_LOGGING_RULES="qarn.tray.debug=true": what the
// tray heard and did, for telling a lost click from a menu that would not open.
Q_DECLARE_LOGGING_CATEGORY(lcTray)
