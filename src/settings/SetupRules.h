#pragma once

#include <QString>

// What the settings dialog does to the address text, kept apart from its widgets.
namespace SetupRules {

// The address shown while no server is configured.
inline const QString Placeholder = QStringLiteral("about:请先设置服务器地址!");

// On activation the placeholder gives way to "http://" wherever it appears (exact
// case), so the user starts typing after a scheme instead of over a message.
QString replacePlaceholder(const QString& url);

// On save an address without "://" anywhere gets "http://" in front; any other
// address, whatever its scheme, is kept exactly as typed.
QString addressToSave(const QString& url);

}
