#include "browser/HostLog.h"

Q_LOGGING_CATEGORY(lcHost, "qarn.host", QtWarningMsg)
