#include "capture/SelectionHandle.h"

#include "capture/MouseButtons.h"
#include "platform/Twips.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int HandleTwips = 60;
}

SelectionHandle::SelectionHandle(int index, QWidget* parent)
    : QWidget(parent)
    , m_index(index)
{
    const int side = Twips::toPixels(HandleTwips);
    resize(side, side);
    setMouseTracking(true); // the pointer shape changes on hover, too
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void SelectionHandle::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0x00, 0x78, 0xd7));
}

void SelectionHandle::mousePressEvent(QMouseEvent* event)
{
    emit pressed(m_index, MouseButtons::code(event->button()));
}

void SelectionHandle::mouseMoveEvent(QMouseEvent* event)
{
    emit moved(m_index, MouseButtons::mask(event->buttons()), event->globalPosition());
}

void SelectionHandle::mouseReleaseEvent(QMouseEvent* event)
{
    emit released(m_index, MouseButtons::code(event->button()));
}

void SelectionHandle::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The press before it has been reported already; the capture's double-click
    // belongs to the frozen picture, not to a handle.
    event->accept();
}
