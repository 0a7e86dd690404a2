// The picture bag. Input byte 0 picks the test:
//  - even: the rest is a block from nowhere. Reading it never crashes, and it
//    reads as a picture only when it is exactly the block that picture packs to
//    (only a block WriteP made is one);
//  - odd: the rest makes a picture (format, size, colour table, pixels). It packs
//    and reads back equal and of the same format; the block with any one byte
//    changed never reads as another picture, and cut short it reads as none.
#include "output/ExcelPropertyBag.h"

#include <QImage>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Reads bytes off the input; zeros once it runs out.
struct Input {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    uint8_t byte() { return at < size ? data[at++] : 0; }
    uint32_t word() { return uint32_t(byte()) | uint32_t(byte()) << 8 | uint32_t(byte()) << 16 | uint32_t(byte()) << 24; }
};

QImage pictureFrom(Input& in)
{
    const auto format = QImage::Format(1 + in.byte() % (QImage::NImageFormats - 1));
    const int width = 1 + in.byte() % 80, height = 1 + in.byte() % 40;
    QImage img(width, height, format);
    if (img.isNull())
        return img;
    if (format == QImage::Format_Indexed8 || format == QImage::Format_Mono || format == QImage::Format_MonoLSB) {
        // Every index a pixel can hold has its colour: Qt never finds two pictures
        // with indexes past their table equal.
        QList<QRgb> colours(format == QImage::Format_Indexed8 ? 256 : 2);
        for (QRgb& c : colours)
            c = in.word();
        img.setColorTable(colours);
    }
    // Pixels: the input's bytes, repeated in runs so that small inputs still fill
    // a picture with both flat stretches and noise.
    for (int y = 0; y < height; ++y) {
        uchar* line = img.scanLine(y);
        for (qsizetype i = 0; i < img.bytesPerLine(); ++i)
            line[i] = in.at < in.size ? in.byte() : uchar(y * 31 + i);
    }
    return img;
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const ExcelPropertyBag bag;
    if (data[0] % 2 == 0) {
        const QByteArray block(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
        const QImage read = bag.ReadP(block);
        if (!read.isNull()) {
            QByteArray again;
            bag.WriteP(again, read);
            if (again != block) {
                std::fprintf(stderr, "bytes that WriteP did not make read as a picture\n");
                std::abort();
            }
        }
        return 0;
    }
    Input in{data + 1, size - 1};
    const QImage picture = pictureFrom(in);
    QByteArray block;
    bag.WriteP(block, picture);
    const QImage back = bag.ReadP(block);
    if (back != picture || back.format() != picture.format()) {
        std::fprintf(stderr, "format %d %dx%d does not round-trip\n", int(picture.format()), picture.width(), picture.height());
        std::abort();
    }
    if (block.isEmpty())
        return 0;
    // One byte changed, at a place and by an amount the input picks.
    const uint32_t where = in.word() % uint32_t(block.size());
    const uint8_t flip = uint8_t(in.byte() | 1);
    QByteArray broken = block;
    broken[where] = char(broken[where] ^ flip);
    // Some bits of a compressed frame do not change what it holds (the frame's
    // checksum covers the content): such a block may still read, as the same picture.
    if (const QImage misread = bag.ReadP(broken); !misread.isNull() && (misread != picture || misread.format() != picture.format())) {
        std::fprintf(stderr, "format %d %dx%d: a block of %d bytes with byte %u changed (^%02x) reads as another picture\n",
                     int(picture.format()), picture.width(), picture.height(), int(block.size()), where, flip);
        std::abort();
    }
    if (!bag.ReadP(block.left(where)).isNull()) {
        std::fprintf(stderr, "format %d: a block cut to %u bytes still reads\n", int(picture.format()), where);
        std::abort();
    }
    return 0;
}
