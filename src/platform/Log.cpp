#include "platform/Log.h"

Q_LOGGING_CATEGORY(lcTray, "qarn.tray", QtWarningMsg)
