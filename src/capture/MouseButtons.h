#pragma once

#include <Qt>

// Mouse buttons as the capture's handlers count them: 1 left, 2 right, 4 middle;
// a move reports the held buttons as a mask of these.
namespace MouseButtons {

inline constexpr int Left = 1;
inline constexpr int Right = 2;
inline constexpr int Middle = 4;

constexpr int code(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton: return Left;
    case Qt::RightButton: return Right;
    case Qt::MiddleButton: return Middle;
    default: return 0;
    }
}

constexpr int mask(Qt::MouseButtons b)
{
    return (b & Qt::LeftButton ? Left : 0) | (b & Qt::RightButton ? Right : 0) | (b & Qt::MiddleButton ? Middle : 0);
}

}
