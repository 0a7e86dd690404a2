#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;

// The small sign-in prompt for a server (or proxy) that asks for HTTP
// authentication: user name, password, the server and its realm, and
// whether to remember the account for this run.
class SignInDialog : public QDialog
{
    Q_OBJECT
public:
    SignInDialog(const QString& server, const QString& realm, bool proxy, QWidget* parent = nullptr);

    static QString caption() { return QStringLiteral("需要登录"); }

    void setUser(const QString& user);
    QString user() const;
    QString password() const;
    bool remember() const;

private:
    QLineEdit* m_user = nullptr;
    QLineEdit* m_password = nullptr;
    QCheckBox* m_remember = nullptr;
};
