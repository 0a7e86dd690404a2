#pragma once

#include "capture/SelectionGeometry.h"

#include <QSizeF>
#include <Qt>

// The capture's keys: what a key press asks for, and the selection that the
// arrow keys make. A move is kept on the desktop as a drag keeps it; a resize
// changes the right or bottom edge only.
namespace CaptureKeys {

enum class Action {
    None,
    Move,       // the selection by (dx, dy)
    Resize,     // its right edge by dx, its bottom edge by dy
    HandOver,   // as the double click: copy and hand over
    Copy,       // copy and end, without the hand-over
    Save,       // as "保存"
    Undo,
    Redo,
    CopyColour, // the "#RRGGBB" of the pixel under the pointer as text
    End,        // as Esc always did
};

struct Command {
    Action action = Action::None;
    int dx = 0;
    int dy = 0;
    friend bool operator==(const Command&, const Command&) = default;
};

// Arrows move by 1 (with Shift by 10); with Ctrl they grow the edge of their
// axis (left and right arrows the right edge, up and down the bottom edge) by 1,
// with Ctrl + Shift they shrink it by 1. Enter hands over, Ctrl+C copies,
// Ctrl+S saves, Ctrl+Z and Ctrl+Y undo and redo, C copies the colour, Esc ends.
Command command(int key, Qt::KeyboardModifiers modifiers);

// The frame moved by (dx, dy), then kept on a desktop of the given size.
SelectionGeometry::Frame moved(const SelectionGeometry::Frame& f, int dx, int dy, QSizeF desktop);

// The frame with its right edge moved by dw and its bottom edge by dh. Growing
// stops at the desktop's right and bottom edges; shrinking keeps one pixel.
SelectionGeometry::Frame resized(const SelectionGeometry::Frame& f, int dw, int dh, QSizeF desktop);

}
