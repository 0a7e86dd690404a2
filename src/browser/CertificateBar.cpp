#include "browser/CertificateBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

CertificateBar::CertificateBar(QWidget* parent)
    : QWidget(parent)
    , m_text(new QLabel(this))
{
    setObjectName(QStringLiteral("certificateBar"));
    setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    m_text->setTextFormat(Qt::PlainText);
    auto* trust = new QPushButton(trustText(), this);
    trust->setObjectName(QStringLiteral("trustCertificate"));
    m_trust = trust;
    layout->addWidget(m_text, 1);
    layout->addWidget(trust);
    connect(trust, &QPushButton::clicked, this, &CertificateBar::trustClicked);
    hide();
}

void CertificateBar::showFor(const QString& server, bool trustable)
{
    m_text->setText(QStringLiteral("服务器 %1 的证书未被信任。").arg(server));
    m_trust->setVisible(trustable);
    show();
    raise();
}
