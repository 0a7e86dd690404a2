#pragma once

#include <QByteArray>
#include <QImage>

// Packs a picture into a self-contained block of bytes (one property, "pic") and
// back; the capture history keeps one block per annotation step.
//
// A block holds a small header (magic, the key "pic", width, height, pixel format,
// colour table, band table) with a check over all of it, followed by the pixels as
// zstd frames, one per band of rows, each with its own checksum. The
// capture history keeps many full-screen pictures in memory, so the pixels are
// filtered before compression: rows are stored as the difference to the row above,
// and 32-bit pictures whose fourth byte is padding or opaque alpha store 3 bytes a
// pixel. Bands are packed and unpacked on all cores. Blocks live in memory for one
// run only; the layout is not a file format.
class ExcelPropertyBag
{
public:
    // Replaces `block` with the packed picture (a null picture packs to a header only).
    void WriteP(QByteArray& block, const QImage& picture) const;
    // The picture stored in a block made by WriteP, equal to the one written by
    // QImage::operator== and of the same format; a null image for any other block
    // (empty, truncated, foreign, corrupted or claiming sizes its data cannot hold).
    QImage ReadP(const QByteArray& block) const;
};
