#include "browser/CertificatePage.h"

#include "browser/ErrorPage.h"

#include <QHostAddress>

namespace CertificatePage {

QString problemText(Problem problem, const QString& description)
{
    switch (problem) {
    case Problem::SelfSigned: return QStringLiteral("证书是服务器自己签发的（自签名证书），没有受信任的机构为它担保。");
    case Problem::UnknownIssuer: return QStringLiteral("证书不是由受信任的机构签发的。");
    case Problem::Expired: return QStringLiteral("证书已过期或尚未生效。");
    case Problem::WrongName: return QStringLiteral("证书上的名称与服务器的地址不符。");
    case Problem::Revoked: return QStringLiteral("证书已被签发机构吊销。");
    case Problem::Other: break;
    }
    return description.isEmpty() ? QStringLiteral("证书无效。") : QStringLiteral("证书无效：") + description;
}

QString fingerprint(const QByteArray& sha256)
{
    return QString::fromLatin1(sha256.toHex(':').toUpper());
}

bool namesMatch(const QString& host, const QStringList& dnsNames, const QStringList& ipAddresses)
{
    const QHostAddress address(host);
    if (!address.isNull()) {
        for (const QString& ip : ipAddresses) {
            if (QHostAddress(ip) == address)
                return true;
        }
        return false;
    }
    const QString name = host.toLower();
    for (const QString& dns : dnsNames) {
        const QString pattern = dns.toLower();
        if (pattern == name)
            return true;
        // "*.example.com" stands for one label: a.example.com, not example.com nor a.b.example.com.
        if (pattern.startsWith(u"*.")) {
            const qsizetype dot = name.indexOf(u'.');
            if (dot > 0 && name.mid(dot) == pattern.mid(1))
                return true;
        }
    }
    return false;
}

QString title()
{
    return QStringLiteral("证书问题");
}

QString html(const Facts& facts)
{
    using ErrorPage::escape;
    QString page = u"<!DOCTYPE html><html><head><meta charset='utf-8'><title>" + title()
        + u"</title></head><body style='font-family:sans-serif;margin:2em'>"
          u"<h2>无法确认服务器 <span id='server'>" + escape(facts.server) + u"</span> 的身份</h2>"
          u"<ul id='problems'>";
    QList<Problem> problems = facts.problems;
    if (problems.isEmpty())
        problems << Problem::Other;
    for (const Problem problem : problems)
        page += u"<li>" + escape(problemText(problem, facts.description)) + u"</li>";
    page += u"</ul>";
    if (facts.changed)
        page += u"<p id='changed'><b>此服务器以前出示的是另一张证书，您信任的是那一张。"
                u"证书被更换也可能意味着有人冒充这台服务器。</b></p>";
    page += u"<p>证书指纹（SHA-256）：<br><code id='fingerprint'>" + escape(facts.fingerprint) + u"</code></p>";
    if (facts.trustable)
        page += u"<p>如果您确认这是公司自己的服务器和证书（可向管理员核对指纹），"
                u"可以用页面上方的“信任此服务器的证书”按钮信任这一张证书。"
                u"以后此服务器出示其他证书时，本程序仍会拒绝。</p>";
    else
        page += u"<p>此错误不允许忽略。</p>";
    return page + u"</body></html>";
}

}
