// The capture's keys. With a selection: arrows move it (Shift: by 10), Ctrl +
// arrows grow and Ctrl + Shift + arrows shrink its right or bottom edge, Enter
// does what the double click does, Ctrl+C copies and ends without the
// hand-over, Ctrl+S is "保存", Ctrl+Z and Ctrl+Y undo and redo. C copies the
// colour under the pointer; Esc ends the capture. While the text box has the
// focus, the keys are its own.
#include "capture/Screenshot.h"

#include "annotate/OptionsBar.h"
#include "annotate/TextEntryBox.h"
#include "capture/CaptureToolbar.h"
#include "capture/ToolbarLayout.h"
#include "platform/ScreenPointer.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>

using namespace SelectionGeometry;
using CaptureKeys::Action;

void Screenshot::keyPressEvent(QKeyEvent* event)
{
    storePendingSnapshot();
    const CaptureKeys::Command command = CaptureKeys::command(event->key(), event->modifiers());
    // The text box passes on what it does not use itself (Enter, Ctrl+S, the
    // arrows up and down): none of it is meant for the capture, but Esc still
    // ends it, as it always did.
    if (TextEdit->hasFocus() && command.action != Action::End) {
        event->ignore();
        return;
    }
    if (!Form_KeyCommand(command))
        QWidget::keyPressEvent(event);
}

bool Screenshot::Form_KeyCommand(const CaptureKeys::Command& command)
{
    if (m_unloaded)
        return false;
    switch (command.action) {
    case Action::End:
        Form_KeyPress(27);
        return true;
    case Action::CopyColour:
        copyPointerColour();
        return true;
    default:
        break;
    }
    // Nothing while the mouse is at work: a drag, a stroke, a handle.
    if (QGuiApplication::mouseButtons() != Qt::NoButton || HandleState == QLatin1String("Start")
        || Mode != QLatin1String("move"))
        return false;
    switch (command.action) {
    case Action::Move:
    case Action::Resize:
        // Annotations belong where they were drawn: as with the handles, the
        // selection stays while there are any.
        if (HistoryCount != 1)
            return false;
        if (command.action == Action::Move)
            keyboardMove(command.dx, command.dy);
        else
            keyboardResize(command.dx, command.dy);
        return true;
    case Action::HandOver:
        if (!selectionPlaced())
            return false;
        copyAndHandOver();
        return true;
    case Action::Copy:
        if (!selectionPlaced())
            return false;
        copySelection();
        ScreenPointer::set(ScreenPointer::Default);
        Unload();
        return true;
    case Action::Save:
        if (!selectionPlaced())
            return false;
        Image2_Click(ToolbarLayout::Save);
        return true;
    case Action::Undo:
        Image2_Click(ToolbarLayout::Undo);
        return true;
    case Action::Redo:
        Image2_Click(ToolbarLayout::Redo);
        return true;
    default:
        return false;
    }
}

bool Screenshot::selectionPlaced() const
{
    // A placed selection with pixels in it, as the double click asks for.
    const Rect r = roundedBounds(Shape1());
    return Mode == QLatin1String("move") && r.Right > r.Left && r.Bottom > r.Top;
}

void Screenshot::keyboardMove(int dx, int dy)
{
    moveShape1(CaptureKeys::moved(Shape1(), dx, dy, QSizeF(ScreenWidth, ScreenHeight)));
    selectionChangedByKeys(false);
}

void Screenshot::keyboardResize(int dw, int dh)
{
    moveShape1(CaptureKeys::resized(Shape1(), dw, dh, QSizeF(ScreenWidth, ScreenHeight)));
    // A new frame makes the history start over, as a handle does.
    HistoryTop = 1;
    History.resize(2);
    selectionChangedByKeys(true);
}

void Screenshot::selectionChangedByKeys(bool resized)
{
    if (resized) {
        LblPos->setText(sizeCaption(Shape1()));
        LblPos->adjustSize();
    }
    placeLabels();
    ImageMove();
    StartX = Shape1().Left;
    StartY = Shape1().Top;
    placeToolbar();
    if (Picture2->isVisible())
        placeOptionsBar();
}
