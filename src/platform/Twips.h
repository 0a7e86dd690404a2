#pragma once

#include <cmath>

// Window geometry is kept in twips; 15 twips make one pixel, a fixed factor
// whatever the display's real density.
namespace Twips {

inline constexpr int PerPixel = 15;

constexpr int fromPixels(int px)
{
    return px * PerPixel;
}

// Pixels from twips, rounded to the nearest integer with halves to even.
inline int toPixels(double twips)
{
    return int(std::nearbyint(twips / PerPixel));
}

}
