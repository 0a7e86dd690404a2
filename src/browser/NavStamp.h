#pragma once

#include <QDateTime>
#include <QString>

// The cache-busting stamp that every navigation of the stand-by browser carries:
// "DOA=" and the local time as 14 digits, so that no proxy or cache answers it.
namespace NavStamp {

// yyyyMMddhhmmss of the given local time (24-hour clock).
QString text(const QDateTime& localTime);

// The address with "?DOA=stamp" (or "&DOA=stamp" when it already has a query)
// added to its query, before any "#fragment": the fragment never reaches the
// server. An address that already carries a DOA item (any letter case) gets the
// new stamp as that item's value instead, so no cache answers it either.
QString apply(const QString& address, const QString& stamp);

}
