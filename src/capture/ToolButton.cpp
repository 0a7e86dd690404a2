#include "capture/ToolButton.h"

#include "capture/ToolbarIcons.h"
#include "capture/ToolbarLayout.h"

#include <QMouseEvent>
#include <QPainter>

#include <utility>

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
    // Drawn for the pixel ratio of the screen the button is on now (a null image
    // reports ratio 1, so the first paint at ratio 1 must draw too).
    if (m_icon.isNull() || m_icon.devicePixelRatio() != devicePixelRatioF())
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
    const bool second = std::exchange(m_doubleClicked, false);
    if (!second && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked(m_index);
}

void ToolButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The first half was a click already; the second half is not another one.
    event->accept();
    m_doubleClicked = event->button() == Qt::LeftButton;
}
