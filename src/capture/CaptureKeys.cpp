#include "capture/CaptureKeys.h"

#include <algorithm>

namespace CaptureKeys {

namespace {

// The step of an arrow along x and y.
bool arrow(int key, int& dx, int& dy)
{
    dx = dy = 0;
    switch (key) {
    case Qt::Key_Left: dx = -1; return true;
    case Qt::Key_Right: dx = 1; return true;
    case Qt::Key_Up: dy = -1; return true;
    case Qt::Key_Down: dy = 1; return true;
    default: return false;
    }
}

// A size along one axis after a change of its far edge: growing stops at the
// desktop's edge (a frame already beyond it does not shrink by growing),
// shrinking keeps one pixel (a frame already thinner stays so).
float sized(float start, float size, int change, float limit)
{
    if (change > 0)
        return std::max(size, std::min(size + float(change), limit - start));
    if (change < 0)
        return std::max(std::min(size, 1.0f), size + float(change));
    return size;
}

}

Command command(int key, Qt::KeyboardModifiers modifiers)
{
    const Qt::KeyboardModifiers m = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    int dx = 0, dy = 0;
    if (arrow(key, dx, dy)) {
        if (m == Qt::NoModifier)
            return {Action::Move, dx, dy};
        if (m == Qt::ShiftModifier)
            return {Action::Move, dx * 10, dy * 10};
        const int sign = m == Qt::ControlModifier ? 1 : m == (Qt::ControlModifier | Qt::ShiftModifier) ? -1 : 0;
        if (sign == 0)
            return {};
        return {Action::Resize, dx != 0 ? sign : 0, dy != 0 ? sign : 0};
    }
    if (key == Qt::Key_Escape)
        return {Action::End};
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m == Qt::NoModifier)
        return {Action::HandOver};
    if (m == Qt::ControlModifier) {
        switch (key) {
        case Qt::Key_C: return {Action::Copy};
        case Qt::Key_S: return {Action::Save};
        case Qt::Key_Z: return {Action::Undo};
        case Qt::Key_Y: return {Action::Redo};
        default: return {};
        }
    }
    if (key == Qt::Key_C && (m == Qt::NoModifier || m == Qt::ShiftModifier))
        return {Action::CopyColour};
    return {};
}

SelectionGeometry::Frame moved(const SelectionGeometry::Frame& f, int dx, int dy, QSizeF desktop)
{
    // A drag from the frame's corner by the same distance, with the drag's clamp.
    return SelectionGeometry::movedFrame(f, f.Left, f.Top, 0, 0, float(dx), float(dy), desktop);
}

SelectionGeometry::Frame resized(const SelectionGeometry::Frame& f, int dw, int dh, QSizeF desktop)
{
    SelectionGeometry::Frame r = f;
    r.Width = sized(f.Left, f.Width, dw, float(desktop.width()));
    r.Height = sized(f.Top, f.Height, dh, float(desktop.height()));
    return r;
}

}
