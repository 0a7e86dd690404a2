#include "annotate/Palette.h"

namespace Palette {

namespace {

struct Rgb {
    int red, green, blue;
};

// Two rows of eight: the dark colours, then the light ones.
constexpr Rgb Swatches[SwatchCount] = {
    {0, 0, 0},       {128, 128, 128}, {192, 0, 0},   {192, 192, 0},
    {0, 128, 0},     {0, 0, 128},     {128, 0, 128}, {0, 128, 128},
    {255, 255, 255}, {192, 192, 192}, {255, 0, 0},   {255, 255, 0},
    {0, 255, 0},     {0, 0, 255},     {255, 0, 255}, {0, 255, 255},
};

}

qint32 colour(int index)
{
    if (index < 0 || index >= SwatchCount)
        return 0;
    const Rgb& c = Swatches[index];
    return bgr(c.red, c.green, c.blue);
}

qint32 bgr(int red, int green, int blue)
{
    return qint32(red & 255) | qint32(green & 255) << 8 | qint32(blue & 255) << 16;
}

QColor toColor(qint32 bgr)
{
    return QColor(bgr & 255, (bgr >> 8) & 255, (bgr >> 16) & 255);
}

}
