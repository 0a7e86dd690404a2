// Window snapping: before a selection exists, the window under the pointer is
// highlighted with the selection frame's look, and a left click on it without
// a drag makes it the selection (handles, labels and toolbar as after a drag).
// A drag still draws a free selection from the press point. The windows are
// those on the screen at the grab, read with it.
#include "capture/Screenshot.h"

#include "capture/MouseButtons.h"
#include "capture/WindowSnap.h"

#include <QLabel>

#include <utility>

using namespace SelectionGeometry;

namespace {

const QString Draw = QStringLiteral("draw");

QRegion outline(const std::optional<QRect>& window)
{
    QRegion r;
    if (window)
        for (const QRect& rect : WindowSnap::outline(*window))
            r += rect;
    return r;
}

}

void Screenshot::setHighlight(std::optional<QRect> window)
{
    if (window == m_highlight)
        return;
    // Only the old and the new outline change on the screen.
    QRegion dirty = outline(m_highlight);
    m_highlight = window;
    dirty += outline(m_highlight);
    if (!dirty.isEmpty())
        update(dirty);
}

void Screenshot::snapHover(float X, float Y)
{
    setHighlight(Mode == Draw && !ToolActive ? WindowSnap::windowAt(m_windows, {X, Y}) : std::nullopt);
}

void Screenshot::snapPress(int Button, float X, float Y)
{
    // A left press that leaves no selection (before any, or one that cleared
    // the selection) may be a click on a window.
    m_snapPress.reset();
    std::optional<QRect> window;
    if (Button == MouseButtons::Left && Mode == Draw)
        window = WindowSnap::windowAt(m_windows, {X, Y});
    if (window)
        m_snapPress = SnapPress{QPointF(X, Y), *window};
    setHighlight(window);
}

bool Screenshot::snapMoveIsDrag(float X, float Y)
{
    if (!m_snapPress)
        return true;
    if (!WindowSnap::isDrag(m_snapPress->at, {X, Y}))
        return false;
    // A drag after all: the free selection starts from the press point.
    m_snapPress.reset();
    setHighlight(std::nullopt);
    return true;
}

void Screenshot::snapRelease()
{
    const std::optional<SnapPress> press = std::exchange(m_snapPress, std::nullopt);
    setHighlight(std::nullopt);
    if (!press || Mode != Draw)
        return;
    const Frame f = WindowSnap::frameOf(press->window);
    moveShape1(f);
    LblPos->setText(sizeCaption(f));
    LblPos->adjustSize();
    placeLabels();
    ImageMove();
    setShape1Visible(true);
    LblPos->show();
    lblInfo->show();
}
