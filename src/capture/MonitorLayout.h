#pragma once

#include "capture/SelectionGeometry.h"

#include <QList>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QSizeF>

// Where the capture's bars and its loupe go on a desktop of several monitors:
// each stays inside one monitor, the one that holds the selection's corner or
// the pointer. Window pixels.
namespace MonitorLayout {

// The monitor that holds the point; where none does (a gap between monitors
// of different sizes), the nearest one; the desktop when there are no monitors.
QRect monitorAt(const QList<QRect>& monitors, QPoint point, const QRect& desktop);

// The pixel at the frame's bottom-right corner, beside which the toolbar stands.
QPoint bottomRightPixel(const SelectionGeometry::Frame& f);

// The toolbar right-aligned 4 px under the frame when the monitor has room
// below it (ties count as room), else 4 px inside its bottom edge; then moved
// inside the monitor's left, right and top edges.
QPointF toolbarPosition(const SelectionGeometry::Frame& f, QSizeF toolbar, const QRect& monitor);

// Top of the options bar: 3 px under the toolbar when the monitor has room for
// it below, else 3 px above the toolbar.
float optionsBarTop(float toolbarTop, float toolbarHeight, const QRect& monitor);

// Top-left of the loupe: `gap` px right of and below the pointer, flipped to
// the left or above where the monitor has no room on that side, and kept on
// the monitor. The pointer's pixel stays uncovered on any monitor at least
// twice the loupe's size and gap.
QPoint loupePosition(QPoint pointer, QSize loupe, const QRect& monitor, int gap);

}
