#pragma once

#include <QImage>
#include <QString>

// The colour readout of the capture: the frozen picture's pixel under the pointer
// as a 0x00BBGGRR value (-1 where there is none) and its "RGB(r,g,b)" caption.
namespace PixelColour {

// Red from the low byte, green from the second, blue from the third, with
// truncating division: -1 splits into -1, 0, 0.
void SplitRGB(qint32 Colour, qint32& Red, qint32& Green, qint32& Blue);

// The pixel of `picture` under window point (x, y); the picture may be of a
// higher resolution than the window (its device pixel ratio says how much).
qint32 at(const QImage& picture, float x, float y);

// "RGB(r,g,b)" of a colour value.
QString caption(qint32 colour);

// "#RRGGBB" of a colour value (upper-case hex digits); empty for -1, which
// names no colour.
QString hexCaption(qint32 colour);

}
