#include "annotate/RectangleTool.h"

#include "annotate/StrokeGeometry.h"

#include <QPainter>

#include <algorithm>

using StrokeGeometry::toPixel;

QRegion RectangleTool::edges() const
{
    // Both corners included, whichever way the box was dragged.
    const QPoint a = toPixel(m_stroke.start);
    const QPoint b = toPixel(m_stroke.end);
    const QRect box(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                    QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
    QRegion r;
    r += QRect(box.left(), box.top(), box.width(), 1);
    r += QRect(box.left(), box.bottom(), box.width(), 1);
    r += QRect(box.left(), box.top(), 1, box.height());
    r += QRect(box.right(), box.top(), 1, box.height());
    return r;
}

void RectangleTool::paint(QPainter& p, QColor colour) const
{
    // Whole pixels filled: exact at any device pixel ratio, one pixel for a box
    // without size.
    for (const QRect& r : edges())
        p.fillRect(r, colour);
}

QRegion RectangleTool::area() const
{
    QRegion r;
    for (const QRect& e : edges())
        r += e.adjusted(-1, -1, 1, 1);
    return r;
}
