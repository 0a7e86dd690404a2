#pragma once

#include <QList>
#include <QRect>

#include <optional>

struct _XDisplay;

// The monitors of the desktop and the desktop that holds them all.
namespace Monitors {

struct Layout {
    QRect desktop;         // the whole desktop: on X11 the root window
    QList<QRect> monitors; // each monitor; never empty
    friend bool operator==(const Layout&, const Layout&) = default;
};

// In window pixels (the screen's native pixels / its device pixel ratio). On
// X11 the monitors come from RandR (1.5 monitors) or from Xinerama, whichever
// tells of more of them (a server that joins several screens by Xinerama knows
// only the first one in RandR); elsewhere from Qt's screens.
Layout current();

// The layout of a display's default screen in its native pixels; for tests
// that run an X server of their own.
Layout query(_XDisplay* display);

// Tests put a layout of their own in the desktop's place; an empty one
// restores the real desktop.
void setOverrideForTesting(std::optional<Layout> layout);

}
