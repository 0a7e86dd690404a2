#include "annotate/StrokeGeometry.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace StrokeGeometry {

namespace {

// A thin shape is covered band by band: rows of this height, counted from the
// window's top, each holding the merged spans that the shape crosses in it. So
// a long diagonal or a large ellipse repaints a thin band of a few hundred
// rectangles rather than its bounding box; bands shared by an old and a new
// shape line up, which keeps their union small too.
constexpr int Band = 16;
// Every span reaches this far beyond the shape, so that the pen's width and the
// rasteriser's rounding stay inside.
constexpr int Margin = 2;

class Cover
{
public:
    void add(QPointF a, QPointF b)
    {
        // Split at band boundaries so that each piece's span is its own.
        const double y0 = std::min(a.y(), b.y());
        const double y1 = std::max(a.y(), b.y());
        const int first = band(y0 - Margin);
        const int last = band(y1 + Margin);
        for (int k = first; k <= last; ++k) {
            // The part of the segment within this band, widened by the margin.
            const double top = double(k) * Band - Margin;
            const double bottom = double(k + 1) * Band + Margin;
            double t0 = 0, t1 = 1;
            if (b.y() != a.y()) {
                t0 = std::clamp((top - a.y()) / (b.y() - a.y()), 0.0, 1.0);
                t1 = std::clamp((bottom - a.y()) / (b.y() - a.y()), 0.0, 1.0);
            } else if (a.y() < top || a.y() > bottom) {
                continue;
            }
            const double xa = a.x() + (b.x() - a.x()) * t0;
            const double xb = a.x() + (b.x() - a.x()) * t1;
            m_spans[k].push_back({int(std::floor(std::min(xa, xb))) - Margin, int(std::ceil(std::max(xa, xb))) + Margin});
        }
    }

    QRegion region() const
    {
        std::vector<QRect> rects;
        for (const auto& [k, spans] : m_spans) {
            std::vector<std::pair<int, int>> sorted = spans;
            std::sort(sorted.begin(), sorted.end());
            std::pair<int, int> run = sorted.front();
            for (const auto& s : sorted) {
                if (s.first <= run.second + 1) {
                    run.second = std::max(run.second, s.second);
                } else {
                    rects.emplace_back(QPoint(run.first, k * Band), QPoint(run.second, k * Band + Band - 1));
                    run = s;
                }
            }
            rects.emplace_back(QPoint(run.first, k * Band), QPoint(run.second, k * Band + Band - 1));
        }
        return unite(rects, 0, rects.size());
    }

private:
    static int band(double y) { return int(std::floor(y / Band)); }

    // Pairwise, so that no union grows one rectangle at a time.
    static QRegion unite(const std::vector<QRect>& rects, std::size_t from, std::size_t to)
    {
        if (to - from == 0)
            return {};
        if (to - from == 1)
            return QRegion(rects[from]);
        const std::size_t mid = from + (to - from) / 2;
        return unite(rects, from, mid) + unite(rects, mid, to);
    }

    std::map<int, std::vector<std::pair<int, int>>> m_spans;
};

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
    return outlineArea(QPolygonF({QPointF(a), QPointF(b)}));
}

QRegion linesArea(const QList<QLineF>& lines)
{
    Cover cover;
    for (const QLineF& l : lines)
        cover.add(l.p1(), l.p2());
    return cover.region();
}

QRegion outlineArea(const QPolygonF& points)
{
    Cover cover;
    for (qsizetype i = 1; i < points.size(); ++i)
        cover.add(points[i - 1], points[i]);
    if (points.size() == 1)
        cover.add(points[0], points[0]);
    return cover.region();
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
