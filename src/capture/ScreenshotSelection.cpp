// The selection: drawing it, moving it, clearing it, resizing it by its handles,
// and the labels and toolbar that ride on it.
#include "capture/Screenshot.h"

#include "capture/CaptureToolbar.h"
#include "capture/MonitorLayout.h"
#include "capture/MouseButtons.h"
#include "capture/PixelColour.h"
#include "capture/SelectionHandle.h"
#include "capture/ToolbarLayout.h"
#include "platform/ScreenPointer.h"

#include <QLabel>

using namespace SelectionGeometry;

namespace {

// Moves over the picture set the pointer on every event; the pointer is only
// touched when its shape really changes.
void pointer(int code)
{
    if (ScreenPointer::current() != code)
        ScreenPointer::set(code);
}

QPoint rounded(QPointF p)
{
    return {roundHalfEven(p.x()), roundHalfEven(p.y())};
}

const QString Draw = QStringLiteral("draw");
const QString Move = QStringLiteral("move");
const QString Start = QStringLiteral("Start");
const QString Stop = QStringLiteral("Stop");

}

void Screenshot::Form_MouseDown(int Button, float X, float Y)
{
    if (ToolActive) {
        toolMouseDown(Button, X, Y);
        return;
    }
    Picture1->hide();
    if (Mode == Move) {
        pointer(ScreenPointer::Cross);
        SelRect = roundedBounds(Shape1());
        if (PtInRect(SelRect, roundHalfEven(X), roundHalfEven(Y))) {
            PressX = X;
            PressY = Y;
            if (Button == MouseButtons::Right)
                clearSelection(X, Y);
        } else {
            clearSelection(X, Y);
        }
    } else {
        setShape1Visible(true);
        moveShape1({X, Y, 0, 0});
        StartX = X;
        StartY = Y;
        if (Button == MouseButtons::Right)
            SelectionBegun = 0;
    }
    snapPress(Button, X, Y);
}

void Screenshot::clearSelection(float X, float Y)
{
    moveShape1({X, Y, 0, 0});
    StartX = X;
    StartY = Y;
    setShape1Visible(false);
    LblPos->hide();
    lblInfo->hide();
    for (SelectionHandle* h : Image1)
        h->hide();
    pointer(ScreenPointer::Default);
    Mode = Draw;
    SelectionBegun = 1;
}

void Screenshot::Form_MouseMove(int Button, float X, float Y)
{
    EndX = X;
    EndY = Y;
    lblInfo->setText(PixelColour::caption(PixelColour::at(Picture, X, Y)));
    lblInfo->adjustSize();
    if (ToolActive) {
        followPointer({X, Y});
        toolMouseMove(Button, X, Y);
        return;
    }
    pointer(strictlyInside(Shape1(), X, Y) ? ScreenPointer::SizeAll : ScreenPointer::Cross);
    if (Button != MouseButtons::Left) {
        if (Button == 0)
            snapHover(X, Y);
        followPointer({X, Y});
        return;
    }
    if (!snapMoveIsDrag(X, Y)) {
        followPointer({X, Y});
        return;
    }
    // The frame, the labels and the handles are recomputed together and shown
    // again at the end; nothing paints in between.
    if (Mode == Move) {
        pointer(ScreenPointer::SizeAll);
        moveShape1(movedFrame(Shape1(), StartX, StartY, PressX, PressY, X, Y, QSizeF(ScreenWidth, ScreenHeight)));
    } else if (Mode == Draw) {
        if (const auto f = drawnFrame(StartX, StartY, X, Y))
            moveShape1(*f);
        LblPos->setText(sizeCaption(Shape1()));
        LblPos->adjustSize();
        pointer(ScreenPointer::Cross);
    }
    placeLabels();
    ImageMove();
    setShape1Visible(true);
    LblPos->show();
    lblInfo->show();
    followPointer({X, Y});
}

void Screenshot::Form_MouseUp(int Button, float X, float Y)
{
    if (Drawing)
        toolMouseUp(Button, X, Y);
    if (Button != MouseButtons::Left) {
        if (SelectionBegun == 0) {
            ScreenPointer::set(ScreenPointer::Default);
            Unload();
        }
        return;
    }
    snapRelease();
    if (Mode == Draw)
        Mode = Move;
    StartX = Shape1().Left;
    StartY = Shape1().Top;
    placeToolbar();
    Picture1->show();
    followPointer({X, Y});
}

void Screenshot::placeLabels()
{
    LblPos->move(roundHalfEven(Shape1().Left + 2), roundHalfEven(Shape1().Top + 2));
    lblInfo->move(roundHalfEven(Shape1().Left + 2), LblPos->y() + LblPos->height() + 2);
}

void Screenshot::ImageMove()
{
    for (SelectionHandle* h : Image1) {
        h->move(rounded(handlePosition(h->index(), Shape1(), h->size())));
        h->show();
    }
}

void Screenshot::placeToolbar()
{
    // On the monitor of the frame's bottom-right corner, beside which it stands.
    const QSizeF bar(ToolbarLayout::widthPixels(), ToolbarLayout::heightPixels());
    const QRect monitor = monitorAt(MonitorLayout::bottomRightPixel(Shape1()));
    Picture1->move(rounded(MonitorLayout::toolbarPosition(Shape1(), bar, monitor)));
    Picture1->raise();
}

void Screenshot::Image1_MouseDown(int /*Index*/, int /*Button*/)
{
    storePendingSnapshot();
    if (HistoryCount == 1)
        dropTool();
    if (ToolActive)
        return; // annotations exist: the selection stays as it is
    if (Mode != Move)
        return;
    HandleState = Start;
    GrabLeft = Shape1().Left;
    GrabTop = Shape1().Top;
    EndX = Shape1().right();
    EndY = Shape1().bottom();
    Picture1->hide();
    Picture2->hide();
    // A new frame makes the history start over from the unannotated capture.
    HistoryCount = 1;
    HistoryTop = 1;
    History.resize(2);
}

void Screenshot::Image1_MouseMove(int Index, int /*Button*/, QPointF cursor)
{
    pointer(handlePointer(Index));
    if (HandleState != Start)
        return;
    CursorPos = rounded(cursor);
    // Screen pixels to window pixels (the window covers the screen from its origin).
    const QPoint c = CursorPos - geometry().topLeft();
    const auto cx = float(c.x());
    const auto cy = float(c.y());
    SelectionHandle* h = Image1[size_t(Index)];
    h->move(c);
    if (const auto f = resizedFrame(Index, GrabLeft, GrabTop, EndX, EndY, cx, cy, h->size()))
        moveShape1(*f);
    ImageMove();
    LblPos->setText(sizeCaption(Shape1()));
    LblPos->adjustSize();
    placeLabels();
    StartX = Shape1().Left;
    StartY = Shape1().Top;
    followPointer(c);
}

void Screenshot::Image1_MouseUp(int /*Index*/, int /*Button*/)
{
    storePendingSnapshot();
    HandleState = Stop;
    placeToolbar();
    Picture1->show();
    if (m_pointer)
        followPointer(*m_pointer);
}
