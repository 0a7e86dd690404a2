#include "platform/WindowList.h"

#include <QGuiApplication>
#include <QScreen>

#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace WindowList {

namespace {

std::optional<QList<QRect>>& override()
{
    static std::optional<QList<QRect>> windows;
    return windows;
}

// Replies of xcb are plain malloc'ed blocks.
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
Reply<T> take(T* reply)
{
    return Reply<T>(reply, &std::free);
}

// Errors come back with the replies (not as events), so a window that has
// gone meanwhile is simply skipped.
template <typename T, typename Cookie, typename Fetch>
Reply<T> answer(xcb_connection_t* c, Cookie cookie, Fetch fetch)
{
    xcb_generic_error_t* error = nullptr;
    Reply<T> reply = take(fetch(c, cookie, &error));
    std::free(error);
    return reply;
}

xcb_atom_t atom(xcb_connection_t* c, xcb_intern_atom_cookie_t cookie)
{
    const auto reply = answer<xcb_intern_atom_reply_t>(c, cookie, xcb_intern_atom_reply);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

struct Atoms {
    xcb_atom_t stacking = XCB_ATOM_NONE;
    xcb_atom_t frameExtents = XCB_ATOM_NONE;
};

// Both names in one round trip. An atom that no one has made yet reads as
// none: nothing can carry it.
Atoms atoms(xcb_connection_t* c)
{
    const auto stacking = xcb_intern_atom(c, 1, 25, "_NET_CLIENT_LIST_STACKING");
    const auto extents = xcb_intern_atom(c, 1, 18, "_NET_FRAME_EXTENTS");
    return {atom(c, stacking), atom(c, extents)};
}

std::vector<xcb_window_t> clientList(xcb_connection_t* c, xcb_window_t root, xcb_atom_t stacking)
{
    if (stacking == XCB_ATOM_NONE)
        return {};
    const auto reply = answer<xcb_get_property_reply_t>(
        c, xcb_get_property(c, 0, root, stacking, XCB_ATOM_WINDOW, 0, 1 << 16), xcb_get_property_reply);
    if (!reply || reply->format != 32 || reply->type != XCB_ATOM_WINDOW)
        return {};
    const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    return {ids, ids + xcb_get_property_value_length(reply.get()) / 4};
}

// Without a window manager: the root's children, bottom to top.
std::vector<xcb_window_t> rootChildren(xcb_connection_t* c, xcb_window_t root)
{
    const auto reply = answer<xcb_query_tree_reply_t>(c, xcb_query_tree(c, root), xcb_query_tree_reply);
    if (!reply)
        return {};
    const xcb_window_t* ids = xcb_query_tree_children(reply.get());
    return {ids, ids + xcb_query_tree_children_length(reply.get())};
}

struct Asked {
    xcb_window_t window;
    xcb_get_window_attributes_cookie_t attributes;
    xcb_get_geometry_cookie_t geometry;
    xcb_translate_coordinates_cookie_t origin;
    xcb_get_property_cookie_t extents;
    bool extentsAsked;
};

}

QList<QRect> query(xcb_connection_t* c, unsigned long root, unsigned long exclude)
{
    if (!c || xcb_connection_has_error(c))
        return {};
    const Atoms a = atoms(c);
    std::vector<xcb_window_t> windows = clientList(c, xcb_window_t(root), a.stacking);
    const bool managed = !windows.empty();
    if (!managed)
        windows = rootChildren(c, xcb_window_t(root));

    std::vector<Asked> asked;
    asked.reserve(windows.size());
    for (xcb_window_t w : windows) {
        if (w == exclude)
            continue;
        asked.push_back({w, xcb_get_window_attributes(c, w), xcb_get_geometry(c, w),
                         xcb_translate_coordinates(c, w, xcb_window_t(root), 0, 0),
                         a.frameExtents != XCB_ATOM_NONE
                             ? xcb_get_property(c, 0, w, a.frameExtents, XCB_ATOM_CARDINAL, 0, 4)
                             : xcb_get_property_cookie_t{},
                         a.frameExtents != XCB_ATOM_NONE});
    }

    QList<QRect> frames;
    for (const Asked& q : asked) {
        const auto attributes = answer<xcb_get_window_attributes_reply_t>(c, q.attributes, xcb_get_window_attributes_reply);
        const auto geometry = answer<xcb_get_geometry_reply_t>(c, q.geometry, xcb_get_geometry_reply);
        const auto origin = answer<xcb_translate_coordinates_reply_t>(c, q.origin, xcb_translate_coordinates_reply);
        const auto extents = q.extentsAsked
            ? answer<xcb_get_property_reply_t>(c, q.extents, xcb_get_property_reply)
            : Reply<xcb_get_property_reply_t>(nullptr, &std::free);
        if (!attributes || !geometry || !origin)
            continue;
        // Only what the screen shows; without a manager, menus and other
        // windows that place themselves are not windows a user would pick.
        if (attributes->map_state != XCB_MAP_STATE_VIEWABLE || attributes->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT
            || (!managed && attributes->override_redirect))
            continue;
        const int border = geometry->border_width;
        QRect frame(origin->dst_x - border, origin->dst_y - border, geometry->width + 2 * border,
                    geometry->height + 2 * border);
        if (extents && extents->format == 32 && xcb_get_property_value_length(extents.get()) == 16) {
            // left, right, top, bottom
            const auto* e = static_cast<const quint32*>(xcb_get_property_value(extents.get()));
            frame.adjust(-int(e[0]), -int(e[2]), int(e[1]), int(e[3]));
        }
        frames << frame;
    }
    return frames;
}

QList<QRect> read(unsigned long exclude)
{
    if (override())
        return *override();
    // Only windows of the X11 platform are X windows (offscreen may hold a display too).
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return {};
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    Display* dpy = x11 ? x11->display() : nullptr;
    if (!dpy)
        return {};
    const QList<QRect> native = query(x11->connection(), RootWindow(dpy, DefaultScreen(dpy)), exclude);
    QScreen* screen = QGuiApplication::primaryScreen();
    const qreal dpr = screen ? screen->devicePixelRatio() : 1.0;
    if (dpr == 1.0)
        return native;
    QList<QRect> frames;
    for (const QRect& r : native)
        frames << QRectF(r.x() / dpr, r.y() / dpr, r.width() / dpr, r.height() / dpr).toAlignedRect();
    return frames;
}

void setOverrideForTesting(std::optional<QList<QRect>> windows)
{
    override() = std::move(windows);
}

}
