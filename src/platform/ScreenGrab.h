#pragma once

#include <QImage>
#include <QSize>

#include <functional>

class QScreen;

// A copy of the screen's pixels, taken before the capture window shows.
namespace ScreenGrab {

// The pixels from the screen's origin over `size` window pixels, at the screen's
// native resolution: the picture carries the screen's device pixel ratio. On X11
// it comes from a shared-memory image of the root window (no further copy);
// elsewhere, or when that fails, from QScreen::grabWindow.
QImage grab(QScreen* screen, QSize size);

// Tests put a known picture in the screen's place; an empty function restores
// the real grab.
void setOverrideForTesting(std::function<QImage()> grab);

}
