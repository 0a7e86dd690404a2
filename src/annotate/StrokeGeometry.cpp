#include "annotate/StrokeGeometry.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace StrokeGeometry {

namespace {

// A thin line is covered by pieces this long; each piece's box is widened by the
// margin so that the pen's width and the rasteriser's rounding stay inside.
constexpr double PieceLength = 16;
constexpr int Margin = 2;

QRect pieceBox(QPointF a, QPointF b)
{
    const int left = int(std::floor(std::min(a.x(), b.x())));
    const int top = int(std::floor(std::min(a.y(), b.y())));
    const int right = int(std::ceil(std::max(a.x(), b.x())));
    const int bottom = int(std::ceil(std::max(a.y(), b.y())));
    return QRect(QPoint(left, top), QPoint(right, bottom)).adjusted(-Margin, -Margin, Margin, Margin);
}

void addSegment(QRegion& area, QPointF a, QPointF b)
{
    const double length = std::hypot(b.x() - a.x(), b.y() - a.y());
    const int pieces = std::max(1, int(std::ceil(length / PieceLength)));
    QPointF from = a;
    for (int i = 1; i <= pieces; ++i) {
        const QPointF to = a + (b - a) * (double(i) / pieces);
        area += pieceBox(from, to);
        from = to;
    }
}

}

qint32 toPixel(double v)
{
    return qint32(std::nearbyint(v)); // the default rounding mode: halves to even
}

QPoint toPixel(QPointF p)
{
    return {toPixel(p.x()), toPixel(p.y())};
}

QPointF clampedEnd(float L, float T, float W, float H, float X, float Y)
{
    const float right = L + W;
    const float bottom = T + H;
    const float EX = X > right ? right : X < L ? L : X;
    const float EY = Y > bottom ? bottom : Y < T ? T : Y;
    return {EX, EY};
}

QRegion lineArea(QPoint a, QPoint b)
{
    QRegion area;
    addSegment(area, a, b);
    return area;
}

QRegion outlineArea(const QPolygonF& points)
{
    QRegion area;
    for (qsizetype i = 1; i < points.size(); ++i)
        addSegment(area, points[i - 1], points[i]);
    if (points.size() == 1)
        addSegment(area, points[0], points[0]);
    return area;
}

void usePen(QPainter& p, QColor colour)
{
    p.setRenderHint(QPainter::Antialiasing, false);
    // Square caps reach the end pixels fully also when the pen is scaled.
    p.setPen(QPen(colour, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
}

QPointF centre(QPoint pixel)
{
    return {pixel.x() + 0.5, pixel.y() + 0.5};
}

}
