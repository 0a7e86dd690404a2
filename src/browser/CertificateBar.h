#pragma once

#include <QWidget>

class QLabel;

// The bar above a certificate page that carries the one way to trust a
// refused certificate. It is a window control, not part of the page, so
// nothing a page does can press it.
class CertificateBar : public QWidget
{
    Q_OBJECT
public:
    explicit CertificateBar(QWidget* parent);

    static QString trustText() { return QStringLiteral("信任此服务器的证书(&T)"); }

    void showFor(const QString& server, bool trustable);

signals:
    void trustClicked();

private:
    QLabel* m_text = nullptr;
    QWidget* m_trust = nullptr;
};
