#pragma once

#include "annotate/DrawingTool.h"

// "添加箭头": an arrow from the press point to the end point with a head of size
// 10 (the arrow's geometry is ArrowGeometry::Arrow).
class ArrowTool : public DrawingTool
{
public:
    static constexpr float HeadSize = 10;

    void paint(QPainter& p, QColor colour) const override;
    QRegion area() const override;
};
