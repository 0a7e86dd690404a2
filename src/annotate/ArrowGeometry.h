#pragma once

#include <QPointF>
#include <QtGlobal>

#include <array>
#include <functional>
#include <optional>

// The arrow of the capture's arrow tool: a shaft from the tail to the tip and an
// open head of two strokes meeting at the tip, each S * sqrt(1.25) long and
// S / 2 off the shaft at S behind the tip (S is the head size).
namespace ArrowGeometry {

// The two head points: P1 right of the direction of travel (y grows downwards),
// P2 left of it. Nothing when tail and tip are within 1e-10 of each other.
std::optional<std::array<QPointF, 2>> headPoints(float x0, float y0, float X1, float Y1, float ArrowLen);

// Where an arrow draws: one straight line from (x1, y1) to (x2, y2) in `color`
// (0x00BBGGRR) with the target's own pen.
using LineTarget = std::function<void(float x1, float y1, float x2, float y2, qint32 color)>;

// Draws the arrow from tail (x0, y0) to tip (X1, Y1) as three lines, in this
// order: P1 to the tip, P2 to the tip, the tail to the tip. Draws nothing at all
// when tail and tip coincide.
void Arrow(const LineTarget& Pic, float x0, float y0, float X1, float Y1, float ArrowLen, qint32 color);

}
