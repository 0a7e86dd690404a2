#pragma once

#include <QColor>
#include <QtGlobal>

// The capture's sixteen colours (the swatches Pcolor(0..15)) and the current
// colour (Pcolor(16)). Colours are 0x00BBGGRR values, red in the low byte.
namespace Palette {

inline constexpr int SwatchCount = 16;
inline constexpr int Current = 16; // the current-colour swatch
inline constexpr qint32 StartColour = 0x0000FF; // red

// Swatch `index`'s colour (0 for an index outside 0..15).
qint32 colour(int index);

qint32 bgr(int red, int green, int blue);
QColor toColor(qint32 bgr);

}
