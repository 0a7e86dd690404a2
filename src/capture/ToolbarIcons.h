#pragma once

#include <QImage>

// The toolbar button pictures, drawn at run time (no image files ship with the
// program): 16 x 16 window pixels at the given device pixel ratio.
namespace ToolbarIcons {

QImage draw(int index, qreal devicePixelRatio = 1.0);

}
