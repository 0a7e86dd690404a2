#include "browser/CertificatePins.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {
// "host:port" and a fingerprint, or nothing.
std::optional<std::pair<QString, QString>> parse(const QString& line)
{
    const QStringList parts = line.split(u' ', Qt::SkipEmptyParts);
    if (parts.size() != 2 || !parts[0].contains(u':'))
        return std::nullopt;
    return std::pair(parts[0].toLower(), parts[1].toUpper());
}

QStringList readLines(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // A pin file is a few lines; anything huge is not ours to read whole.
    return QString::fromUtf8(f.read(1 << 20)).split(u'\n', Qt::SkipEmptyParts);
}
}

CertificatePins::CertificatePins(QString file)
    : m_file(std::move(file))
{
}

QString CertificatePins::defaultFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/qarn/trusted-certificates");
}

std::optional<QString> CertificatePins::pinned(const QString& server) const
{
    const QString key = server.toLower();
    for (const QString& line : readLines(m_file)) {
        if (const auto pin = parse(line); pin && pin->first == key)
            return pin->second;
    }
    return std::nullopt;
}

bool CertificatePins::isTrusted(const QString& server, const QString& fingerprint) const
{
    const std::optional<QString> pin = pinned(server);
    return pin && !fingerprint.isEmpty() && *pin == fingerprint.toUpper();
}

bool CertificatePins::pin(const QString& server, const QString& fingerprint) const
{
    const QString key = server.toLower();
    QStringList lines;
    for (const QString& line : readLines(m_file)) {
        const auto pin = parse(line);
        if (!pin || pin->first != key)
            lines << line;
    }
    lines << key + u' ' + fingerprint.toUpper();
    if (!QDir().mkpath(QFileInfo(m_file).absolutePath()))
        return false;
    QSaveFile out(m_file);
    // Unbuffered: commit() does not notice a buffer flush that fails (a full disk),
    // and would put a cut file in place of the pins.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray text = (lines.join(u'\n') + u'\n').toUtf8();
    if (out.write(text) != text.size()) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}
