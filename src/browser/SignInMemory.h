#pragma once

#include <QHash>
#include <QSet>
#include <QString>

#include <optional>

// Sign-in accounts the user asked to remember, for this run only: held in
// memory, never written anywhere. Keyed by server and realm.
//
// A remembered account is offered once per sign-in; when the server asks again
// right away it refused the account, which is then forgotten so that the user
// is asked instead of the same account being sent forever.
class SignInMemory
{
public:
    struct Account {
        QString user;
        QString password;
    };

    static SignInMemory& shared();
    static QString key(const QString& server, const QString& realm);

    // The account to send without asking, or nothing: ask the user.
    std::optional<Account> offer(const QString& key);
    void remember(const QString& key, const Account& account);
    // A page loaded: the accounts offered so far were taken.
    void accepted();
    // The user name to suggest in the dialog (also after a refusal).
    QString lastUser(const QString& key) const { return m_lastUser.value(key); }
    void setLastUser(const QString& key, const QString& user) { m_lastUser.insert(key, user); }

private:
    QHash<QString, Account> m_accounts;
    QHash<QString, QString> m_lastUser;
    QSet<QString> m_offered;
};
