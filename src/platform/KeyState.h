#pragma once

#include <cstdint>

// The keyboard's key state by virtual key code, polled from the X server.
// Knows Shift (0x10) and the left and right Windows (Super) keys (0x5B, 0x5C).
namespace KeyState {

// The 16-bit state of a key: bit 15 set while it is held, bit 0 set when it went
// down since the previous query of the same key (as far as polling can tell).
// 0 for unknown keys and away from X11.
std::int16_t GetAsyncKeyState(int vk);

}
