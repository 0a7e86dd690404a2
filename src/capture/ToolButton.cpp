#include "capture/ToolButton.h"

#include "capture/ToolbarIcons.h"
#include "capture/ToolbarLayout.h"

#include <QMouseEvent>
#include <QPainter>

ToolButton::ToolButton(int index, QWidget* parent)
    : QWidget(parent)
    , m_index(index)
{
    setGeometry(ToolbarLayout::buttonRect(index));
    setToolTip(ToolbarLayout::toolTip(index));
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
}

void ToolButton::paintEvent(QPaintEvent*)
{
    // Drawn for the pixel ratio of the screen the button is on now.
    if (m_icon.devicePixelRatio() != devicePixelRatioF())
        m_icon = ToolbarIcons::draw(m_index, devicePixelRatioF());
    QPainter p(this);
    p.drawImage(QPointF(0, 0), m_icon);
}

void ToolButton::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void ToolButton::mouseMoveEvent(QMouseEvent*)
{
    emit hovered(m_index);
}

void ToolButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked(m_index);
}
