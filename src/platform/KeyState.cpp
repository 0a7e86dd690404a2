#include "platform/KeyState.h"

#include "platform/RawKeyWatcher.h"

#include <QGuiApplication>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <array>

namespace KeyState {

namespace {

// The keys standing for a virtual key code (NoSymbol where there is none).
std::array<KeySym, 2> keysymsOf(int vk)
{
    switch (vk) {
    case 0x10: return {XK_Shift_L, XK_Shift_R};
    case 0x5B: return {XK_Super_L, NoSymbol};
    case 0x5C: return {XK_Super_R, NoSymbol};
    default: return {NoSymbol, NoSymbol};
    }
}

// Without raw events: whether the key was held at this key's previous query, for bit 0.
std::array<bool, 256> g_heldBefore{};

std::int16_t polled(int vk)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->display())
        return 0;
    Display* dpy = x11->display();
    char keys[32];
    XQueryKeymap(dpy, keys);
    bool held = false;
    for (KeySym sym : keysymsOf(vk)) {
        if (sym == NoSymbol)
            continue;
        const KeyCode code = XKeysymToKeycode(dpy, sym);
        if (code != 0 && (keys[code / 8] >> (code % 8)) & 1)
            held = true;
    }
    const bool wentDown = held && !g_heldBefore[vk];
    g_heldBefore[vk] = held;
    return std::int16_t((held ? 0x8000 : 0) | (wentDown ? 0x0001 : 0));
}

}

RawKeyWatcher* watcher()
{
    return qGuiApp ? RawKeyWatcher::instance() : nullptr;
}

std::int16_t GetAsyncKeyState(int vk)
{
    if (vk < 0 || vk > 255 || !qGuiApp || keysymsOf(vk)[0] == NoSymbol)
        return 0;
    if (RawKeyWatcher* w = watcher()) {
        // Both read from what the events told: no trip to the X server.
        const bool wentDown = w->takeWentDown(vk);
        return std::int16_t((w->held(vk) ? 0x8000 : 0) | (wentDown ? 0x0001 : 0));
    }
    return polled(vk);
}

}
