#include "settings/About.h"

#include "platform/Twips.h"
#include "shell/AppIcons.h"

#include <QLabel>
#include <QPushButton>

namespace {

// Client area and controls, in twips (left, top, width, height).
constexpr int ClientWidthTwips = 5400;
constexpr int ClientHeightTwips = 1800;

void place(QWidget* w, int left, int top, int width, int height)
{
    w->setGeometry(Twips::toPixels(left), Twips::toPixels(top), Twips::toPixels(width), Twips::toPixels(height));
}

}

About::About(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint)
{
    setWindowTitle(QStringLiteral("关于"));
    setFixedSize(Twips::toPixels(ClientWidthTwips), Twips::toPixels(ClientHeightTwips));

    Image1 = new QLabel(this);
    place(Image1, 360, 360, 480, 480);
    Image1->setPixmap(AppIcons::program().pixmap(Image1->size()));
    Label1 = new QLabel(QStringLiteral("QARN 办公平台客户端 © 2026"), this);
    place(Label1, 1200, 480, 3900, 255);
    Command1 = new QPushButton(QStringLiteral("确定"), this);
    place(Command1, 4080, 1200, 1095, 375);
    Command1->setDefault(true);

    connect(Command1, &QPushButton::clicked, this, &About::Command1_Click);
}

void About::Command1_Click()
{
    hide();
}
