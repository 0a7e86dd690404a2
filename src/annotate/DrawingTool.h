#pragma once

#include <QColor>
#include <QPointF>
#include <QRegion>
#include <QString>

class QPainter;

// One stroke as the capture's mouse events give it: the press point (strictly
// inside the selection), the end point kept on the selection and the pointer
// itself. Window pixels in single precision.
struct Stroke {
    QPointF start;
    QPointF end;
    QPointF pointer;
};

// What is read at the moment of drawing: the current colour and the chosen text
// size (as the size chooser shows it).
struct Ink {
    QColor colour;
    QString size;
};

// A drawing tool of the capture. The window routes its mouse events here while
// the tool is chosen: a press starts a stroke, each move shows the shape as a
// preview (painted over the picture, never into it), and the release says
// whether the shape is to be committed into the picture. paint() draws the
// current shape for the preview and for the commit alike, so both light the
// same pixels; area() is what it can touch.
class DrawingTool
{
public:
    enum class Outcome {
        Commit,  // draw the shape into the picture and push a snapshot
        Pending, // the stroke goes on (a text waits for its next release)
    };

    virtual ~DrawingTool() = default;

    // The preview follows the stroke; returns the window area to repaint: the
    // old preview's and the new one's.
    QRegion move(const Stroke& stroke);
    // The preview goes; returns the window area it covered.
    QRegion clear();
    bool previewShown() const { return m_shown; }

    // The stroke ends here; the preview has been cleared before.
    virtual Outcome release(const Stroke& stroke, const Ink& ink);
    // Draws the current shape.
    virtual void paint(QPainter& p, QColor colour) const = 0;
    // Window pixels the current shape can touch.
    virtual QRegion area() const = 0;

protected:
    // Tools without a preview (the text) draw nothing while the pointer moves.
    virtual bool previews() const { return true; }

    Stroke m_stroke;

private:
    bool m_shown = false;
    QRegion m_shownArea; // where the preview on the screen is
};
