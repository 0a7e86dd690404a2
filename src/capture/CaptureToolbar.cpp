#include "capture/CaptureToolbar.h"

#include "capture/ToolButton.h"
#include "capture/ToolbarLayout.h"
#include "platform/ScreenPointer.h"
#include "platform/Twips.h"

#include <QMouseEvent>
#include <QPainter>

CaptureToolbar::CaptureToolbar(QWidget* parent)
    : QWidget(parent)
{
    resize(Twips::toPixels(ToolbarLayout::WidthTwips), Twips::toPixels(ToolbarLayout::HeightTwips));
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    for (int i = 0; i < ToolbarLayout::ButtonCount; ++i) {
        auto* b = new ToolButton(i, this);
        Image2[size_t(i)] = b;
        connect(b, &ToolButton::clicked, this, &CaptureToolbar::buttonClicked);
        connect(b, &ToolButton::hovered, this, &CaptureToolbar::showShape3);
    }
}

void CaptureToolbar::showShape3(int index)
{
    if (index == m_hovered)
        return;
    if (m_hovered >= 0)
        update(ToolbarLayout::frameRect(m_hovered));
    m_hovered = index;
    if (m_hovered >= 0)
        update(ToolbarLayout::frameRect(m_hovered));
}

void CaptureToolbar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0xf0, 0xf0, 0xf0));
    p.setPen(QColor(0xa0, 0xa0, 0xa0));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    const QRect first = ToolbarLayout::buttonRect(0);
    const int x = ToolbarLayout::separatorX();
    p.drawLine(x, first.top(), x, first.bottom());
    if (m_hovered >= 0) {
        p.setPen(QColor(0x00, 0x78, 0xd7));
        p.drawRect(ToolbarLayout::frameRect(m_hovered).adjusted(0, 0, -1, -1));
    }
}

void CaptureToolbar::mousePressEvent(QMouseEvent* event)
{
    // Presses on the bar belong to the bar, never to the picture below it.
    event->accept();
}

void CaptureToolbar::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

void CaptureToolbar::mouseMoveEvent(QMouseEvent* event)
{
    ScreenPointer::set(ScreenPointer::Arrow);
    showShape3(-1);
    event->accept();
}
