#include "browser/SignInDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

SignInDialog::SignInDialog(const QString& server, const QString& realm, bool proxy, QWidget* parent)
    : QDialog(parent)
    , m_user(new QLineEdit(this))
    , m_password(new QLineEdit(this))
    , m_remember(new QCheckBox(QStringLiteral("本次运行期间记住(&R)"), this))
{
    setWindowTitle(caption());
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(this);
    intro->setTextFormat(Qt::PlainText);
    intro->setWordWrap(true);
    QString text = (proxy ? QStringLiteral("代理服务器 %1 要求登录。") : QStringLiteral("服务器 %1 要求登录。")).arg(server);
    if (!realm.isEmpty())
        text += u'\n' + QStringLiteral("领域：%1").arg(realm);
    intro->setText(text);
    intro->setObjectName(QStringLiteral("realm"));
    layout->addWidget(intro);

    auto* form = new QFormLayout;
    m_user->setObjectName(QStringLiteral("user"));
    m_password->setObjectName(QStringLiteral("password"));
    m_password->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("用户名(&U)："), m_user);
    form->addRow(QStringLiteral("密码(&P)："), m_password);
    layout->addLayout(form);
    layout->addWidget(m_remember);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("登录"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    m_user->setFocus();
}

void SignInDialog::setUser(const QString& user)
{
    m_user->setText(user);
    if (!user.isEmpty())
        m_password->setFocus();
}

QString SignInDialog::user() const
{
    return m_user->text();
}

QString SignInDialog::password() const
{
    return m_password->text();
}

bool SignInDialog::remember() const
{
    return m_remember->isChecked();
}
