#pragma once

#include <QString>

#include <optional>

// Certificates the user chose to trust: one exact certificate (its SHA-256
// fingerprint) per server ("host:port"), kept in a per-user file so that a
// later, different certificate of that server is refused again.
//
// File: one "host:port fingerprint" per line; lines that do not read so are
// kept as they are and otherwise ignored.
class CertificatePins
{
public:
    explicit CertificatePins(QString file);

    // $XDG_CONFIG_HOME/qarn/trusted-certificates (~/.config when unset).
    static QString defaultFile();

    // The trusted fingerprint of the server, read from the file now.
    std::optional<QString> pinned(const QString& server) const;
    bool isTrusted(const QString& server, const QString& fingerprint) const;

    // Trusts the certificate for the server in place of any earlier one.
    // Returns false when the file could not be written (nothing is trusted then).
    bool pin(const QString& server, const QString& fingerprint) const;

    const QString& file() const { return m_file; }

private:
    QString m_file;
};
