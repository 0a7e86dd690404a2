#pragma once

#include "capture/SelectionGeometry.h"

#include <QList>
#include <QPointF>
#include <QRect>

#include <optional>

// Window snapping: before a selection exists, the window under the pointer is
// highlighted, and a click without a drag makes it the selection. The windows
// come bottom to top, as the screen stacks them, in window pixels.
namespace WindowSnap {

// The windows cut to the desktop, still bottom to top; those wholly off it go.
QList<QRect> onDesktop(const QList<QRect>& windows, const QRect& desktop);

// The topmost window that holds the pixel under the point, if any.
std::optional<QRect> windowAt(const QList<QRect>& windows, QPointF point);

// A press becomes a drag once the pointer has gone this many pixels from it
// (along either axis); less is the hand's jitter during a click.
inline constexpr float DragSlop = 3;
bool isDrag(QPointF press, QPointF now);

// The selection frame that a window makes.
SelectionGeometry::Frame frameOf(const QRect& window);

// The highlight: the window's one-pixel outline, drawn as the frame's would be.
QList<QRect> outline(const QRect& window);

}
