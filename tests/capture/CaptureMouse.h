#pragma once

#include <QPoint>
#include <Qt>

class QWidget;

// Mouse input for a capture window as the window system delivers it: through
// the window, so the widget under the pointer gets the event, a pressed widget
// keeps the moves until the release, moves carry the held buttons and two quick
// clicks make a double-click. Points are window pixels.
namespace CaptureMouse {

void press(QWidget* window, QPoint p, Qt::MouseButton button = Qt::LeftButton);
void move(QWidget* window, QPoint p);
void release(QWidget* window, QPoint p, Qt::MouseButton button = Qt::LeftButton);
void click(QWidget* window, QPoint p, Qt::MouseButton button = Qt::LeftButton);
void doubleClick(QWidget* window, QPoint p, Qt::MouseButton button = Qt::LeftButton);
// Press at `from`, move through the middle to `to`, release there.
void drag(QWidget* window, QPoint from, QPoint to, Qt::MouseButton button = Qt::LeftButton);
// Forgets buttons a failed test left held.
void reset();

}
