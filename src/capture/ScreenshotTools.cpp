// What the picture's mouse events do while a drawing tool is chosen (ToolActive):
// the window routes them to the tool that CurrentTool names. A press strictly
// inside the selection starts a stroke, every move shows the tool's shape as a
// preview over the picture (repainting only where the old and the new shape
// lie), and the release draws it into Picture and pushes a snapshot.
#include "capture/Screenshot.h"

#include "annotate/ArrowTool.h"
#include "annotate/EllipseTool.h"
#include "annotate/OptionsBar.h"
#include "annotate/OptionsBarLayout.h"
#include "annotate/Palette.h"
#include "annotate/RectangleTool.h"
#include "annotate/StrokeGeometry.h"
#include "annotate/TextEntryBox.h"
#include "annotate/TextTool.h"
#include "capture/CaptureToolbar.h"
#include "capture/MonitorLayout.h"
#include "capture/ToolbarLayout.h"

#include <QPainter>

using namespace SelectionGeometry;

namespace {

// The picture's pixels under a rectangle of window pixels.
QRect devicePixels(const QRect& r, qreal dpr)
{
    return QRectF(r.x() * dpr, r.y() * dpr, r.width() * dpr, r.height() * dpr).toAlignedRect();
}

}

DrawingTool* Screenshot::activeTool() const
{
    if (CurrentTool == ToolbarLayout::toolTip(ToolbarLayout::ArrowTool))
        return m_arrowTool.get();
    if (CurrentTool == ToolbarLayout::toolTip(ToolbarLayout::TextTool))
        return m_textTool.get();
    if (CurrentTool == ToolbarLayout::toolTip(ToolbarLayout::EllipseTool))
        return m_ellipseTool.get();
    if (CurrentTool == ToolbarLayout::toolTip(ToolbarLayout::RectangleTool))
        return m_rectangleTool.get();
    return nullptr;
}

Stroke Screenshot::stroke(float X, float Y) const
{
    const Frame& f = Shape1();
    return {QPointF(DrawStartX, DrawStartY), StrokeGeometry::clampedEnd(f.Left, f.Top, f.Width, f.Height, X, Y),
            QPointF(X, Y)};
}

Ink Screenshot::ink() const
{
    return {Palette::toColor(Picture2->currentColour()), Picture2->sizeText()};
}

void Screenshot::toolMouseDown(int /*Button*/, float X, float Y)
{
    // Any button; only strictly inside the frame. Nothing of the selection, the
    // toolbar or the pointer changes while a tool is chosen.
    if (!strictlyInside(Shape1(), X, Y))
        return;
    Drawing = true;
    DrawStartX = X;
    DrawStartY = Y;
}

void Screenshot::toolMouseMove(int /*Button*/, float X, float Y)
{
    if (!Drawing)
        return;
    clearPreview();
    if (DrawingTool* tool = activeTool()) {
        update(tool->move(stroke(X, Y)));
        m_previewTool = tool;
    }
}

void Screenshot::toolMouseUp(int /*Button*/, float X, float Y)
{
    clearPreview();
    DrawingTool* tool = activeTool();
    if (!tool)
        return; // no tool of that name: the stroke stays open
    if (tool->release(stroke(X, Y), ink()) == DrawingTool::Outcome::Commit)
        commitStroke(*tool);
}

void Screenshot::clearPreview()
{
    if (m_previewTool)
        update(m_previewTool->clear());
    m_previewTool = nullptr;
}

void Screenshot::commitStroke(DrawingTool& tool)
{
    Drawing = false;
    ensurePicture();
    // The history keeps changes as 32-bit words.
    if (Picture.depth() != 32) {
        const qreal dpr = Picture.devicePixelRatio();
        Picture.convertTo(QImage::Format_RGB32);
        Picture.setDevicePixelRatio(dpr);
    }
    const qreal dpr = Picture.devicePixelRatio();
    const QRect shown = QRectF(QPointF(0, 0), Picture.deviceIndependentSize()).toAlignedRect() & rect();
    const QRegion area = tool.area() & shown;
    // The picture's pixels under the area: all that the shape may change.
    QRegion pixels;
    for (const QRect& r : area)
        pixels += devicePixels(r, dpr) & Picture.rect();
    const QImage before = SnapshotHistory::gather(Picture, pixels);
    if (!pixels.isEmpty()) {
        // Drawn into the picture exactly as the preview was drawn on the
        // screen; the clip keeps every change inside what the snapshot holds.
        QPainter p(&Picture);
        p.setClipRegion(area);
        tool.paint(p, ink().colour);
    }
    pushSnapshot(before, SnapshotHistory::gather(Picture, pixels), pixels, area);
    update(area);
}

void Screenshot::dropTool()
{
    ToolActive = false;
    // A text still waiting for its release goes with the tool: no later release
    // may draw it into a picture whose history has started over.
    clearPreview();
    Drawing = false;
    TextEdit->finishBox();
}

void Screenshot::placeOptionsBar()
{
    // Under or over the toolbar, on the toolbar's monitor.
    const QRect monitor = monitorAt(MonitorLayout::bottomRightPixel(Shape1()));
    const float top = MonitorLayout::optionsBarTop(float(Picture1->y()), float(ToolbarLayout::heightPixels()), monitor);
    Picture2->move(Picture1->x(), roundHalfEven(top));
}

void Screenshot::chooseTool(int Index)
{
    placeOptionsBar();
    Picture2->fitFor(Index == ToolbarLayout::TextTool);
    Picture2->setVisible(OptionsBarLayout::shownAfterClick(!Picture2->isHidden(), LastButton, Index));
    Picture2->raise();
    ToolActive = true;
    CurrentTool = ToolbarLayout::toolTip(Index);
}
