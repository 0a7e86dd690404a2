#include "annotate/EllipseTool.h"

#include "annotate/StrokeGeometry.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cstdlib>

using StrokeGeometry::toPixel;

std::optional<QRectF> EllipseTool::outline() const
{
    const QPoint a = toPixel(m_stroke.start);
    const QPoint b = toPixel(m_stroke.end);
    const int left = std::min(a.x(), b.x());
    const int top = std::min(a.y(), b.y());
    const int width = std::abs(b.x() - a.x());
    const int height = std::abs(b.y() - a.y());
    if (width < 1 || height < 1)
        return std::nullopt;
    return QRectF(left + 0.5, top + 0.5, width - 1.0, height - 1.0);
}

void EllipseTool::paint(QPainter& p, QColor colour) const
{
    const auto r = outline();
    if (!r)
        return;
    StrokeGeometry::usePen(p, colour);
    p.drawEllipse(*r);
}

QRegion EllipseTool::area() const
{
    const auto r = outline();
    if (!r)
        return {};
    QPainterPath path;
    path.addEllipse(*r);
    QRegion area;
    for (const QPolygonF& polygon : path.toSubpathPolygons())
        area += StrokeGeometry::outlineArea(polygon);
    return area;
}
