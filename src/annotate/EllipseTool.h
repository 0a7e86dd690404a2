#pragma once

#include "annotate/DrawingTool.h"

#include <QRectF>

#include <optional>

// "添加椎圆": the outline of the ellipse inscribed in the box between the press
// point and the end point (its right and bottom edge outside, as the screen's
// ellipse operation counts); the box is the same whichever way it was dragged.
class EllipseTool : public DrawingTool
{
public:
    void paint(QPainter& p, QColor colour) const override;
    QRegion area() const override;

private:
    // Through the centres of the outermost pixels; empty for a box without width
    // or height.
    std::optional<QRectF> outline() const;
};
