#pragma once

#include <cstdint>

// The capture hot key: Shift with the left or right Super (Windows) key.
namespace HotKey {

// Virtual key codes of the keys the poll queries.
inline constexpr int VkShift = 0x10;
inline constexpr int VkLeftWin = 0x5B;
inline constexpr int VkRightWin = 0x5C;

// Combines the three 16-bit key states bitwise as Shift AND (left OR right);
// any bit left set means the hot key fires. Bit 15 is "held now", bit 0
// "pressed since the previous query", so Shift held with a Win key that shows
// only its pressed-since bit does not fire.
constexpr bool fires(std::int16_t shift, std::int16_t leftWin, std::int16_t rightWin)
{
    return (shift & (leftWin | rightWin)) != 0;
}

}
