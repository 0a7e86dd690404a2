#include "annotate/ComboFace.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

ComboFace::ComboFace(QWidget* parent)
    : QWidget(parent)
{
    setMouseTracking(true);
}

QImage ComboFace::look(int which, QSize size, qreal devicePixelRatio)
{
    QImage img(size * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(devicePixelRatio);
    QPainter p(&img);
    const QRect r(QPoint(0, 0), size);
    // Normal: white with a grey edge; over it: a blue edge; pressed: a shaded
    // face with the blue edge.
    const QColor face = which == 2 ? QColor(204, 228, 247) : QColor(255, 255, 255);
    const QColor edge = which == 0 ? QColor(122, 122, 122) : QColor(0, 120, 215);
    p.fillRect(r, face);
    p.setPen(edge);
    p.drawRect(r.adjusted(0, 0, -1, -1));
    // The drop-down mark at the right.
    const int w = 12;
    const QRect button(r.right() - w, r.top() + 1, w, r.height() - 2);
    p.setPen(edge);
    p.drawLine(button.topLeft(), button.bottomLeft());
    QPainterPath mark;
    const QPointF c = QRectF(button).center();
    mark.moveTo(c.x() - 3.5, c.y() - 1.5);
    mark.lineTo(c.x() + 3.5, c.y() - 1.5);
    mark.lineTo(c.x(), c.y() + 2);
    mark.closeSubpath();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(mark, QColor(64, 64, 64));
    return img;
}

void ComboFace::setPicture(const QImage& picture)
{
    m_picture = picture;
    update();
}

void ComboFace::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(QPointF(0, 0), m_picture);
}

void ComboFace::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    emit mouseDown();
}

void ComboFace::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    emit mouseMoved();
}

void ComboFace::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept(); // a release keeps the look
}
