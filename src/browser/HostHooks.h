#pragma once

#include <QString>

#include <functional>

// What the browser host needs from the program around it; the main window
// fills these in. Unset, the host does without: no notifications are
// permitted and zoom is not kept.
namespace HostHooks {

// The configured server's entry address: its origin alone may show notifications.
inline std::function<QString()> homeAddress;
// Shows a page's notification to the user (the tray).
inline std::function<void(const QString& title, const QString& text)> showNotification;
// The zoom kept for a server ("host:port") in percent, 0 when none is kept.
inline std::function<int(const QString& server)> loadZoom;
inline std::function<void(const QString& server, int percent)> saveZoom;

}
