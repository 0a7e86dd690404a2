#pragma once

#include <QString>
#include <QUrl>

// Small decisions of the browser host: which origin may show notifications,
// how servers are named for per-server settings, and the zoom steps.
namespace HostRules {

// Scheme, host and port (with the scheme's default port) agree. An empty or
// invalid address is never the same origin as anything.
bool sameOrigin(const QUrl& a, const QUrl& b);

// "host:port" in lower case, the port filled in from the scheme; empty for
// addresses without a host (about:, data:, file:).
QString serverKey(const QUrl& url);

// Zoom in percent, as stored. The steps a key press or a wheel notch walks.
inline constexpr int DefaultZoom = 100;
int zoomIn(int percent);
int zoomOut(int percent);
// A stored value read back: a number within the steps' range, else nothing (0).
int parseZoom(const QString& text);

}
