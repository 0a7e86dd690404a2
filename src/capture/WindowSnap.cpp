#include "capture/WindowSnap.h"

#include <cmath>

namespace WindowSnap {

QList<QRect> onDesktop(const QList<QRect>& windows, const QRect& desktop)
{
    QList<QRect> kept;
    for (const QRect& w : windows)
        if (const QRect r = w & desktop; !r.isEmpty())
            kept << r;
    return kept;
}

std::optional<QRect> windowAt(const QList<QRect>& windows, QPointF point)
{
    // The pixel is the one the selection's hit test would take for the point.
    const QPoint pixel(SelectionGeometry::roundHalfEven(point.x()), SelectionGeometry::roundHalfEven(point.y()));
    for (auto it = windows.crbegin(); it != windows.crend(); ++it)
        if (it->contains(pixel))
            return *it;
    return std::nullopt;
}

bool isDrag(QPointF press, QPointF now)
{
    return std::abs(now.x() - press.x()) >= DragSlop || std::abs(now.y() - press.y()) >= DragSlop;
}

SelectionGeometry::Frame frameOf(const QRect& window)
{
    return {float(window.x()), float(window.y()), float(window.width()), float(window.height())};
}

QList<QRect> outline(const QRect& window)
{
    return SelectionGeometry::outlineRects(SelectionGeometry::roundedBounds(frameOf(window)));
}

}
