#pragma once

#include <QColor>
#include <QLineF>
#include <QList>
#include <QPoint>
#include <QPointF>
#include <QPolygonF>
#include <QRegion>

class QPainter;

// The arithmetic shared by the drawing tools: the stroke's end point kept on the
// selection frame, whole pixels, and the window area a shape can touch (what a
// preview repaints and what a commit may change).
namespace StrokeGeometry {

// Nearest integer with halves to even, as every coordinate handed to a drawing
// operation is rounded.
qint32 toPixel(double v);
QPoint toPixel(QPointF p);

// The pointer (X, Y) kept on the frame Left L, Top T, Width W, Height H (its
// right and bottom edges computed in single precision). The end point may lie on
// the frame's edge; a stroke's start always lies strictly inside.
QPointF clampedEnd(float L, float T, float W, float H, float X, float Y);

// Window pixels that a line of one pixel between the pixels a and b can touch:
// short spans along it rather than its bounding box, so that a long diagonal
// repaints a thin band.
QRegion lineArea(QPoint a, QPoint b);
// The same for several lines, and for an outline through the given points.
QRegion linesArea(const QList<QLineF>& lines);
QRegion outlineArea(const QPolygonF& points);

// The capture's pen: one pixel wide (a device pixel ratio scales it like the
// rest of the window), solid, not smoothed, nothing filled.
void usePen(QPainter& p, QColor colour);
// Where a whole pixel's centre is: lines through centres light exactly the
// pixels they name at any device pixel ratio.
QPointF centre(QPoint pixel);

}
