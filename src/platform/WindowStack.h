#pragma once

class QWidget;

// Stacking of top-level windows beyond what Qt offers.
namespace WindowStack {

// Puts `window` directly under `above` (under the window manager's frame of it,
// when it has one). For a window that bypasses the window manager, this takes
// it out of the band above every managed window: what the manager raises later
// comes above it. Does nothing away from X11.
void placeUnder(QWidget* window, QWidget* above);

}
