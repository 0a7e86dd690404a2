#include "settings/About.h"

About::About(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("关于"));
}
