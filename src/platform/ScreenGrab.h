#pragma once

#include <QImage>
#include <QSize>

#include <functional>

class QRect;
class QScreen;
struct _XDisplay;

// A copy of the screen's pixels, taken before the capture window shows.
namespace ScreenGrab {

// The pixels from the screen's origin over `size` window pixels, at the screen's
// native resolution: the picture carries the screen's device pixel ratio. On X11
// it comes from the root window through grabDrawable() (in the server's usual
// 32-bit layout without a further copy); elsewhere, or when that fails, from
// QScreen::grabWindow.
QImage grab(QScreen* screen, QSize size);

// On X11 the screen can also be frozen on the X server: a server-side copy (no
// pixels travel to the program) that a window shows as its background from the
// moment it is mapped, and from which the program fetches its picture later.
// freeze() returns 0 away from X11, when the copy fails or while tests replace
// the grab; callers then use grab().
unsigned long freeze(QScreen* screen, QSize size);
// Shows a frozen screen as the background of a native window.
void showAsBackground(unsigned long window, unsigned long frozen);
// The frozen pixels at the screen's native resolution (device pixel ratio set).
QImage fetch(unsigned long frozen, QScreen* screen, QSize size);
// Gives the server's copy back; the window (if any) loses its background.
void release(unsigned long window, unsigned long frozen);

// The pixels of an X drawable (the root window or a frozen copy) in `area`, as an
// RGB32 picture whatever pixel layout the server uses (16-bit, 24-bit, 30-bit,
// colour-mapped...): through shared memory when the server offers it, otherwise
// through a plain image request. A null picture when both fail.
QImage grabDrawable(_XDisplay* display, unsigned long drawable, const QRect& area);

// Tests put a known picture in the screen's place; an empty function restores
// the real grab.
void setOverrideForTesting(std::function<QImage()> grab);

}
