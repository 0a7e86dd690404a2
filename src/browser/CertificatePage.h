#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The local page shown in place of an HTTPS page whose certificate is not
// trusted: which server, what is wrong, and the certificate's fingerprint.
// The choice to trust it is not on the page (a page's script could press it);
// the browser offers it beside the page.
namespace CertificatePage {

enum class Problem {
    SelfSigned,   // signed by itself, no authority vouches for it
    UnknownIssuer,
    Expired,      // expired or not yet valid
    WrongName,    // made out for another server name
    Revoked,
    Other,
};

struct Facts {
    QString server;        // "host:port"
    QList<Problem> problems;  // the engine's one reason first, then what else is wrong
    QString description;   // the engine's own words, shown for Problem::Other
    QString fingerprint;   // formatted, see fingerprint()
    bool changed = false;  // another certificate of this server is trusted
    bool trustable = true; // the engine lets the user override it
};

// Why the certificate is refused, in the program's words.
QString problemText(Problem problem, const QString& description);

// A SHA-256 digest as "AB:CD:...".
QString fingerprint(const QByteArray& sha256);

// Whether a certificate made out for these names (its subject alternative
// names: DNS names, "*." wildcards for one label, IP addresses) is one for
// `host`. The engine reports only one reason for refusing a certificate; this
// tells whether the name is wrong too.
bool namesMatch(const QString& host, const QStringList& dnsNames, const QStringList& ipAddresses);

// The page; every text from outside is escaped.
QString html(const Facts& facts);

// The page's title (the window caption while it shows).
QString title();

}
