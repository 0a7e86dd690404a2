#pragma once

#include <QLoggingCategory>

// Off unless asked for, e.g. QT_LOGGING_RULES="qarn.host.debug=true": what the
// browser host was asked for and did (print, sign-in, certificates,
// notifications, find, zoom), for telling a page that never asked from a
// request the host turned down.
Q_DECLARE_LOGGING_CATEGORY(lcHost)
