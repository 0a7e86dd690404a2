#pragma once

#include <QList>
#include <QRect>

#include <optional>

struct xcb_connection_t;

// The top-level windows on the screen, as the user sees them: the windows the
// window manager lists in stacking order (_NET_CLIENT_LIST_STACKING), each with
// the frame the manager draws around it (_NET_FRAME_EXTENTS) where it says so.
// Without a window manager, the root window's mapped children.
namespace WindowList {

// Bottom to top, in window pixels (the screen's native pixels / its device
// pixel ratio); windows that are not on the screen (unmapped, minimised, on
// another desktop) and the window `exclude` are left out. Nothing away from
// X11.
QList<QRect> read(unsigned long exclude);

// The same for a connection of its own and a root window, in native pixels;
// for tests that run an X server of their own. All requests are sent before
// the first answer is awaited, so the list costs two or three round trips
// however many windows there are.
QList<QRect> query(xcb_connection_t* connection, unsigned long root, unsigned long exclude);

// Tests put a list of their own in the screen's place; an empty optional
// restores the real list.
void setOverrideForTesting(std::optional<QList<QRect>> windows);

}
