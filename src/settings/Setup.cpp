#include "settings/Setup.h"

#include <QLineEdit>

Setup::Setup(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("设置"));
    Title = new QLineEdit(this);
    URL = new QLineEdit(this);
}
