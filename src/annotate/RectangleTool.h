#pragma once

#include "annotate/DrawingTool.h"

// "添加矩形": the outline of the box whose opposite corners are the press point
// and the end point, both corners included.
class RectangleTool : public DrawingTool
{
public:
    void paint(QPainter& p, QColor colour) const override;
    QRegion area() const override;

private:
    // The four one-pixel edges.
    QRegion edges() const;
};
