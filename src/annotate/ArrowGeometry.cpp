#include "annotate/ArrowGeometry.h"

#include <cmath>

namespace ArrowGeometry {

std::optional<std::array<QPointF, 2>> headPoints(float x0, float y0, float X1, float Y1, float ArrowLen)
{
    // The shaft's components in single precision, its length in double.
    const float dx = X1 - x0;
    const float dy = Y1 - y0;
    const double D = std::sqrt(double(dy) * dy + double(dx) * dx);
    if (!(D > 1e-10))
        return std::nullopt;
    // From the tip back to the tail; the products with S come before the division
    // by D, and each point is kept in single precision like the coordinates.
    const double a = double(x0) - double(X1);
    const double b = double(y0) - double(Y1);
    const double S = ArrowLen;
    const auto point = [](double x, double y) { return QPointF(float(x), float(y)); };
    return std::array<QPointF, 2>{
        point(X1 + (a + b / 2) * S / D, Y1 + (b - a / 2) * S / D),
        point(X1 + (a - b / 2) * S / D, Y1 + (b + a / 2) * S / D),
    };
}

void Arrow(const LineTarget& Pic, float x0, float y0, float X1, float Y1, float ArrowLen, qint32 color)
{
    const auto head = headPoints(x0, y0, X1, Y1, ArrowLen);
    if (!head)
        return;
    for (const QPointF& p : *head)
        Pic(float(p.x()), float(p.y()), X1, Y1, color);
    Pic(x0, y0, X1, Y1, color);
}

}
