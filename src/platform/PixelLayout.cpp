#include "platform/PixelLayout.h"

#include <QtEndian>

#include <bit>

namespace {

struct Channel {
    quint32 mask = 0;
    int shift = 0;
    int bits = 0;

    explicit Channel(quint32 m)
        : mask(m)
        , shift(m ? std::countr_zero(m) : 0)
        , bits(std::popcount(m))
    {
    }

    // The channel of pixel value `v` as 8 bits.
    uint eight(quint32 v) const
    {
        const quint32 c = (v & mask) >> shift;
        if (bits >= 8)
            return c >> (bits - 8);
        uint out = 0;
        int have = 0;
        for (; have < 8; have += bits)
            out = (out << bits) | c;
        return out >> (have - 8);
    }
};

// The QImage format that holds pixels of this layout as they are, if there is one.
QImage::Format directFormat(const PixelLayout& l)
{
    if (!l.colours.isEmpty() || l.msbFirst != (QSysInfo::ByteOrder == QSysInfo::BigEndian))
        return QImage::Format_Invalid;
    struct Known {
        int bpp;
        quint32 r, g, b;
        QImage::Format format;
    };
    // In native byte order; the 24-bit formats are byte sequences, so only on a
    // little-endian machine does a 0xff0000 red mask mean the bytes B, G, R.
    static const Known known[] = {
        {32, 0x00ff0000, 0x0000ff00, 0x000000ff, QImage::Format_RGB32},
        {32, 0x3ff00000, 0x000ffc00, 0x000003ff, QImage::Format_RGB30},
        {32, 0x000003ff, 0x000ffc00, 0x3ff00000, QImage::Format_BGR30},
        {16, 0xf800, 0x07e0, 0x001f, QImage::Format_RGB16},
        {16, 0x7c00, 0x03e0, 0x001f, QImage::Format_RGB555},
    };
    for (const Known& k : known) {
        if (k.bpp == l.bitsPerPixel && k.r == l.redMask && k.g == l.greenMask && k.b == l.blueMask)
            return k.format;
    }
    if (QSysInfo::ByteOrder == QSysInfo::LittleEndian && l.bitsPerPixel == 24 && l.greenMask == 0x00ff00) {
        if (l.redMask == 0xff0000 && l.blueMask == 0x0000ff)
            return QImage::Format_BGR888;
        if (l.redMask == 0x0000ff && l.blueMask == 0xff0000)
            return QImage::Format_RGB888;
    }
    return QImage::Format_Invalid;
}

quint32 pixelAt(const uchar* p, int bytes, bool msbFirst)
{
    quint32 v = 0;
    if (msbFirst) {
        for (int i = 0; i < bytes; ++i)
            v = (v << 8) | p[i];
    } else {
        for (int i = bytes - 1; i >= 0; --i)
            v = (v << 8) | p[i];
    }
    return v;
}

}

bool PixelLayout::isRgb32() const
{
    return directFormat(*this) == QImage::Format_RGB32;
}

QImage PixelLayout::toRgb32(const uchar* data, int width, int height, qsizetype bytesPerLine) const
{
    const bool sizeOk = bitsPerPixel == 8 || bitsPerPixel == 16 || bitsPerPixel == 24 || bitsPerPixel == 32;
    if (!data || width <= 0 || height <= 0 || !sizeOk || bytesPerLine < qsizetype(width) * (bitsPerPixel / 8))
        return {};
    if (colours.isEmpty() && !(redMask && greenMask && blueMask))
        return {};

    if (const QImage::Format format = directFormat(*this); format != QImage::Format_Invalid) {
        const QImage wrapped(data, width, height, bytesPerLine, format);
        // Converting to its own format would share the caller's memory, not copy it.
        return format == QImage::Format_RGB32 ? wrapped.copy() : wrapped.convertToFormat(QImage::Format_RGB32);
    }

    // Any other layout, one pixel at a time.
    QImage out(width, height, QImage::Format_RGB32);
    if (out.isNull())
        return {};
    const int bytes = bitsPerPixel / 8;
    const Channel r(redMask), g(greenMask), b(blueMask);
    for (int y = 0; y < height; ++y) {
        const uchar* src = data + qsizetype(y) * bytesPerLine;
        QRgb* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < width; ++x, src += bytes) {
            const quint32 v = pixelAt(src, bytes, msbFirst);
            if (!colours.isEmpty())
                dst[x] = v < quint32(colours.size()) ? (colours[v] | 0xff000000u) : qRgb(0, 0, 0);
            else
                dst[x] = qRgb(int(r.eight(v)), int(g.eight(v)), int(b.eight(v)));
        }
    }
    return out;
}
