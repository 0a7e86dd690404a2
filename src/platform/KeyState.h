#pragma once

#include <cstdint>

class RawKeyWatcher;

// The keyboard's key state by virtual key code. Knows Shift (0x10) and the left
// and right Windows (Super) keys (0x5B, 0x5C).
namespace KeyState {

// The 16-bit state of a key: bit 15 set while it is held, bit 0 set when it went
// down since the previous query of the same key (also when it is up again by
// now: a tap between two queries is not lost). 0 for unknown keys and away from X11.
std::int16_t GetAsyncKeyState(int vk);

// What tells of the three keys moving (its changed() signal), so that callers
// need not poll; null where the X server cannot report raw key events, and
// GetAsyncKeyState then asks the server on every query.
RawKeyWatcher* watcher();

}
