#pragma once

#include <QImage>
#include <QList>

// How a display lays out the pixels of an image it hands out: the bits a pixel
// takes, the order of its bytes, and where red, green and blue sit in it; or, on
// a colour-mapped display, the colour each pixel value stands for.
struct PixelLayout {
    int bitsPerPixel = 32;  // 8, 16, 24 or 32
    bool msbFirst = false;  // a pixel's most significant byte comes first
    quint32 redMask = 0x00ff0000;
    quint32 greenMask = 0x0000ff00;
    quint32 blueMask = 0x000000ff;
    QList<QRgb> colours;    // when not empty: pixel value -> colour; the masks are unused

    // True for the layout QImage::Format_RGB32 has on this machine.
    bool isRgb32() const;

    // The pixels as an RGB32 picture (a copy). A channel narrower than 8 bits is
    // widened by repeating its bits (5 bits abcde give abcdeabc), a wider one keeps
    // its top 8 bits. A null picture for a layout this cannot read.
    QImage toRgb32(const uchar* data, int width, int height, qsizetype bytesPerLine) const;
};
