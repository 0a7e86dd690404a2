#include "capture/MonitorLayout.h"

#include "annotate/OptionsBarLayout.h"

#include <algorithm>
#include <limits>

namespace MonitorLayout {

namespace {

// Squared distance from a point to the nearest pixel of a rectangle.
qint64 distance2(const QRect& r, QPoint p)
{
    const qint64 dx = p.x() < r.left() ? r.left() - p.x() : p.x() > r.right() ? p.x() - r.right() : 0;
    const qint64 dy = p.y() < r.top() ? r.top() - p.y() : p.y() > r.bottom() ? p.y() - r.bottom() : 0;
    return dx * dx + dy * dy;
}

// One axis of the loupe: after the pointer, else before it, else as far in as
// the monitor allows (a pointer off the monitor, in a gap of the desktop, may
// have neither side free).
int place(int pointer, int size, int low, int high, int gap)
{
    const int after = pointer + gap;
    if (after + size <= high)
        return after;
    const int before = pointer - gap - size;
    if (before >= low && before + size <= high)
        return before;
    return std::max(low, high - size);
}

}

QRect monitorAt(const QList<QRect>& monitors, QPoint point, const QRect& desktop)
{
    const QRect* nearest = nullptr;
    qint64 best = std::numeric_limits<qint64>::max();
    for (const QRect& m : monitors) {
        const qint64 d = distance2(m, point);
        if (d < best) {
            best = d;
            nearest = &m;
        }
    }
    return nearest ? *nearest : desktop;
}

QPoint bottomRightPixel(const SelectionGeometry::Frame& f)
{
    const SelectionGeometry::Rect r = SelectionGeometry::roundedBounds(f);
    return {std::max(r.Left, r.Right - 1), std::max(r.Top, r.Bottom - 1)};
}

QPointF toolbarPosition(const SelectionGeometry::Frame& f, QSizeF toolbar, const QRect& monitor)
{
    // The monitor's bottom edge takes the place of the screen's height.
    QPointF p = SelectionGeometry::toolbarPosition(f, toolbar, float(monitor.y() + monitor.height()));
    // In single precision, as the placement itself computes.
    const float right = float(monitor.x() + monitor.width()) - float(toolbar.width());
    p.setX(std::max(float(monitor.x()), std::min(float(p.x()), right)));
    p.setY(std::max(float(monitor.y()), float(p.y())));
    return p;
}

float optionsBarTop(float toolbarTop, float toolbarHeight, const QRect& monitor)
{
    return OptionsBarLayout::top(toolbarTop, toolbarHeight, float(monitor.y() + monitor.height()));
}

QPoint loupePosition(QPoint pointer, QSize loupe, const QRect& monitor, int gap)
{
    return {place(pointer.x(), loupe.width(), monitor.left(), monitor.x() + monitor.width(), gap),
            place(pointer.y(), loupe.height(), monitor.top(), monitor.y() + monitor.height(), gap)};
}

}
