#include "browser/SignInMemory.h"

SignInMemory& SignInMemory::shared()
{
    static SignInMemory memory;
    return memory;
}

QString SignInMemory::key(const QString& server, const QString& realm)
{
    return server.toLower() + u'\n' + realm;
}

std::optional<SignInMemory::Account> SignInMemory::offer(const QString& key)
{
    const auto it = m_accounts.constFind(key);
    if (it == m_accounts.cend())
        return std::nullopt;
    if (m_offered.contains(key)) {
        // Sent and asked for again: refused.
        m_accounts.remove(key);
        m_offered.remove(key);
        return std::nullopt;
    }
    m_offered.insert(key);
    return *it;
}

void SignInMemory::remember(const QString& key, const Account& account)
{
    m_accounts.insert(key, account);
    // The user typed it just now; the engine sends it itself. Its next
    // request, if refused, must not be answered with the same account.
    m_offered.insert(key);
}

void SignInMemory::accepted()
{
    m_offered.clear();
}
