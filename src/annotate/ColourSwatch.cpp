#include "annotate/ColourSwatch.h"

#include "annotate/Palette.h"

#include <QMouseEvent>
#include <QPainter>

ColourSwatch::ColourSwatch(int index, QWidget* parent)
    : QWidget(parent)
    , m_index(index)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ColourSwatch::setBackColor(qint32 colour)
{
    if (colour == m_colour)
        return;
    m_colour = colour;
    update();
}

void ColourSwatch::setBorderStyle(int style)
{
    if (style == m_border)
        return;
    m_border = style;
    update();
}

void ColourSwatch::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Palette::toColor(m_colour));
    if (m_border == 1) {
        p.setPen(Qt::black);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void ColourSwatch::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void ColourSwatch::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    emit mouseMoved(m_index);
}

void ColourSwatch::mouseReleaseEvent(QMouseEvent* event)
{
    // Any button, wherever the pointer is by then: the release belongs to the
    // swatch that was pressed.
    event->accept();
    emit mouseUp(m_index);
}
