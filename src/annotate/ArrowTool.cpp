#include "annotate/ArrowTool.h"

#include "annotate/ArrowGeometry.h"
#include "annotate/Palette.h"
#include "annotate/StrokeGeometry.h"

#include <QPainter>

using StrokeGeometry::toPixel;

namespace {

// Runs the arrow's geometry with `line` for each of its lines, between whole
// pixels.
void eachLine(const Stroke& s, qint32 colour, const std::function<void(QPoint, QPoint)>& line)
{
    ArrowGeometry::Arrow(
        [&](float x1, float y1, float x2, float y2, qint32) {
            line(toPixel(QPointF(x1, y1)), toPixel(QPointF(x2, y2)));
        },
        float(s.start.x()), float(s.start.y()), float(s.end.x()), float(s.end.y()), ArrowTool::HeadSize, colour);
}

}

void ArrowTool::paint(QPainter& p, QColor colour) const
{
    StrokeGeometry::usePen(p, colour);
    eachLine(m_stroke, Palette::bgr(colour.red(), colour.green(), colour.blue()), [&p](QPoint a, QPoint b) {
        p.drawLine(StrokeGeometry::centre(a), StrokeGeometry::centre(b));
    });
}

QRegion ArrowTool::area() const
{
    QList<QLineF> lines;
    eachLine(m_stroke, 0, [&lines](QPoint a, QPoint b) { lines.append(QLineF(a, b)); });
    return StrokeGeometry::linesArea(lines);
}
