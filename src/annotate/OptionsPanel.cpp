#include "annotate/OptionsPanel.h"

#include <QMouseEvent>

OptionsPanel::OptionsPanel(QWidget* parent)
    : QWidget(parent)
{
    setMouseTracking(true);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(222, 238, 255));
    setPalette(pal);
}

void OptionsPanel::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void OptionsPanel::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    emit mouseMoved();
}
