#include "capture/PixelColour.h"

#include "capture/SelectionGeometry.h"

namespace PixelColour {

void SplitRGB(qint32 Colour, qint32& Red, qint32& Green, qint32& Blue)
{
    // C++ division truncates and its remainder takes the dividend's sign.
    Red = Colour % 256;
    Green = (Colour / 256) % 256;
    Blue = (Colour / 65536) % 256;
}

qint32 at(const QImage& picture, float x, float y)
{
    const qreal dpr = picture.devicePixelRatio();
    const qint32 px = SelectionGeometry::roundHalfEven(double(x) * dpr);
    const qint32 py = SelectionGeometry::roundHalfEven(double(y) * dpr);
    if (!picture.valid(px, py))
        return -1;
    const QRgb c = picture.pixel(px, py);
    return qint32(qRed(c)) | qint32(qGreen(c)) << 8 | qint32(qBlue(c)) << 16;
}

QString caption(qint32 colour)
{
    qint32 r, g, b;
    SplitRGB(colour, r, g, b);
    return QStringLiteral("RGB(%1,%2,%3)").arg(r).arg(g).arg(b);
}

QString hexCaption(qint32 colour)
{
    if (colour < 0)
        return {};
    qint32 r, g, b;
    SplitRGB(colour, r, g, b);
    const auto hex = [](qint32 v) { return QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0')).toUpper(); };
    return QLatin1Char('#') + hex(r) + hex(g) + hex(b);
}

}
