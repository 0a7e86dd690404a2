#include "OutputPictures.h"
#include "output/ExcelPropertyBag.h"

#include <QMetaEnum>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>

namespace {

QString formatName(QImage::Format f)
{
    return QString::fromLatin1(QMetaEnum::fromType<QImage::Format>().valueToKey(f));
}

QImage roundTrip(const QImage& picture)
{
    const ExcelPropertyBag bag;
    QByteArray block;
    bag.WriteP(block, picture);
    return bag.ReadP(block);
}

TEST(ExcelPropertyBag, EveryFormatRoundTripsExactly)
{
    QRandomGenerator rng(11);
    for (int f = QImage::Format_Mono; f < QImage::NImageFormats; ++f) {
        const auto format = QImage::Format(f);
        // Odd widths leave partial bytes and unaligned 3-byte groups at row ends.
        const QImage picture = OutputPictures::randomPixels(13, 7, format, rng);
        const QImage back = roundTrip(picture);
        EXPECT_EQ(back.format(), format) << qPrintable(formatName(format));
        EXPECT_TRUE(back == picture) << qPrintable(formatName(format));
        EXPECT_EQ(back.colorTable(), picture.colorTable()) << qPrintable(formatName(format));
    }
}

TEST(ExcelPropertyBag, CaptureFormatsRoundTripAtManySizes)
{
    // 2000x1501 makes several bands of uneven height; 1x1 and odd sizes meet the
    // four-pixel packing's tail.
    const QSize sizes[] = {{1, 1}, {2, 1}, {1, 3}, {3, 5}, {5, 2}, {641, 479}, {2000, 1501}};
    QRandomGenerator rng(12);
    for (const auto format :
         {QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied}) {
        for (const QSize s : sizes) {
            const QImage picture = OutputPictures::randomPixels(s.width(), s.height(), format, rng);
            const QImage back = roundTrip(picture);
            EXPECT_EQ(back.size(), s);
            EXPECT_EQ(back.format(), format);
            EXPECT_TRUE(back == picture) << qPrintable(formatName(format)) << " " << s.width() << "x" << s.height();
        }
    }
}

TEST(ExcelPropertyBag, OpaquePicturesKeepEveryByte)
{
    // Opaque 32-bit pictures are stored without their alpha byte; one translucent
    // pixel in the very last place must keep the alpha of all of them.
    const QImage screen = OutputPictures::screenshot(203, 101);
    for (const auto format : {QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied, QImage::Format_RGBA8888,
                              QImage::Format_RGBX8888}) {
        QImage opaque = screen.convertToFormat(format);
        EXPECT_TRUE(roundTrip(opaque) == opaque) << qPrintable(formatName(format));
        if (opaque.hasAlphaChannel()) {
            QImage last = opaque;
            last.setPixelColor(202, 100, QColor(10, 20, 30, 128));
            EXPECT_TRUE(roundTrip(last) == last) << qPrintable(formatName(format));
            EXPECT_EQ(roundTrip(last).pixelColor(202, 100).alpha(), 128);
        }
    }
    // RGB32's own pixels come back as they are, with the defined 0xFF alpha.
    const QImage back = roundTrip(screen);
    for (int y = 0; y < screen.height(); y += 7)
        for (int x = 0; x < screen.width(); x += 5)
            ASSERT_EQ(back.pixel(x, y), screen.pixel(x, y));
}

TEST(ExcelPropertyBag, NullPictureRoundTripsAsNull)
{
    EXPECT_TRUE(roundTrip(QImage()).isNull());
    EXPECT_TRUE(roundTrip(QImage(0, 0, QImage::Format_RGB32)).isNull());
}

TEST(ExcelPropertyBag, SecondWriteReplacesTheFirst)
{
    const ExcelPropertyBag bag;
    QRandomGenerator rng(13);
    const QImage first = OutputPictures::randomPixels(300, 200, QImage::Format_ARGB32, rng);
    const QImage second = OutputPictures::flatUi();
    QByteArray block;
    bag.WriteP(block, first);
    const QByteArray firstBlock = block;
    bag.WriteP(block, second);
    EXPECT_TRUE(bag.ReadP(block) == second);
    EXPECT_LT(block.size(), firstBlock.size());
    bag.WriteP(block, QImage());
    EXPECT_TRUE(bag.ReadP(block).isNull());
}

TEST(ExcelPropertyBag, ScreenPicturesShrink)
{
    // The history keeps one block per step: a screen must pack well below its
    // pixels (the size goal itself is checked in the benchmark).
    const QImage screen = OutputPictures::screenshot(800, 600);
    QByteArray block;
    ExcelPropertyBag().WriteP(block, screen);
    EXPECT_LT(block.size(), screen.sizeInBytes() / 6);
}

// --- bad blocks --------------------------------------------------------------

void putU32(QByteArray& b, qsizetype at, quint32 v)
{
    qToLittleEndian(v, b.data() + at);
}

TEST(ExcelPropertyBag, BadBlocksReadAsNull)
{
    const ExcelPropertyBag bag;
    QRandomGenerator rng(14);
    QByteArray good;
    // Big enough for two bands.
    bag.WriteP(good, OutputPictures::randomPixels(1200, 1800, QImage::Format_ARGB32, rng));
    ASSERT_FALSE(bag.ReadP(good).isNull());
    // Offsets: width 8, height 12, format 16, layout 20, colours 24, band count 28.
    struct Case { const char* what; std::function<void(QByteArray&)> spoil; };
    const Case cases[] = {
        {"empty", [](QByteArray& b) { b.clear(); }},
        {"header only", [](QByteArray& b) { b.truncate(28); }},
        {"one byte short", [](QByteArray& b) { b.chop(1); }},
        {"half", [](QByteArray& b) { b.truncate(b.size() / 2); }},
        {"one byte more", [](QByteArray& b) { b.append('\0'); }},
        {"wrong magic", [](QByteArray& b) { b[0] = 'X'; }},
        {"wrong key", [](QByteArray& b) { b[7] = 'e'; }},
        {"wider", [](QByteArray& b) { putU32(b, 8, 1201); }},
        {"taller", [](QByteArray& b) { putU32(b, 12, 3600); }},
        {"huge", [](QByteArray& b) { putU32(b, 8, 30000); putU32(b, 12, 30000); }},
        {"no size", [](QByteArray& b) { putU32(b, 8, 0); }},
        {"other depth", [](QByteArray& b) { putU32(b, 16, QImage::Format_RGB888); }},
        {"unknown format", [](QByteArray& b) { putU32(b, 16, 999); }},
        {"unknown layout", [](QByteArray& b) { b[20] = 7; }},
        {"colour count", [](QByteArray& b) { putU32(b, 24, 0xFFFFFFFF); }},
        {"band count", [](QByteArray& b) { putU32(b, 28, 1); }},
        {"band size", [](QByteArray& b) { putU32(b, 32, 0x7FFFFFFF); }},
        {"flipped pixel byte", [](QByteArray& b) { b[b.size() * 2 / 3] = char(b[b.size() * 2 / 3] ^ 0x40); }},
        {"flipped checksum", [](QByteArray& b) { b[b.size() - 1] = char(b[b.size() - 1] ^ 1); }},
    };
    for (const Case& c : cases) {
        QByteArray bad = good;
        c.spoil(bad);
        EXPECT_TRUE(bag.ReadP(bad).isNull()) << c.what;
    }
}

// The header's length: fixed part, colours, band table and its check.
qsizetype headerLength(const QByteArray& block)
{
    const qsizetype colours = qFromLittleEndian<quint32>(block.constData() + 24);
    const qsizetype bands = qFromLittleEndian<quint32>(block.constData() + 28 + 4 * colours);
    return 28 + 4 * colours + 4 + 4 * bands + 8;
}

TEST(ExcelPropertyBag, HeadersThatStillFitTheirPixelsReadAsNull)
{
    // Changes that keep every size consistent, so that only a check over the whole
    // header can tell: these once read back as some other picture.
    const ExcelPropertyBag bag;
    QRandomGenerator rng(15);
    QImage indexed = OutputPictures::randomPixels(40, 20, QImage::Format_Indexed8, rng);
    QByteArray good;
    bag.WriteP(good, indexed);
    ASSERT_TRUE(bag.ReadP(good) == indexed);
    QByteArray argb;
    bag.WriteP(argb, OutputPictures::randomPixels(40, 20, QImage::Format_ARGB32, rng));
    struct Case { const char* what; QByteArray block; std::function<void(QByteArray&)> spoil; };
    const Case cases[] = {
        {"one colour of the table", good, [](QByteArray& b) { putU32(b, 28, 0xff123456); }},
        {"width and height swapped", good, [](QByteArray& b) { putU32(b, 8, 20); putU32(b, 12, 40); }},
        {"another format of the same depth", good, [](QByteArray& b) { putU32(b, 16, QImage::Format_Grayscale8); }},
        {"premultiplied instead of straight alpha", argb, [](QByteArray& b) { putU32(b, 16, QImage::Format_ARGB32_Premultiplied); }},
        {"RGBA instead of ARGB", argb, [](QByteArray& b) { putU32(b, 16, QImage::Format_RGBA8888); }},
    };
    for (const Case& c : cases) {
        QByteArray bad = c.block;
        c.spoil(bad);
        EXPECT_TRUE(bag.ReadP(bad).isNull()) << c.what;
    }
}

TEST(ExcelPropertyBag, EveryFlippedHeaderBitReadsAsNull)
{
    const ExcelPropertyBag bag;
    QRandomGenerator rng(16);
    // A colour table, and a picture of several bands with a band table.
    for (const QImage& picture : {OutputPictures::randomPixels(13, 7, QImage::Format_Indexed8, rng),
                                  OutputPictures::randomPixels(1200, 1800, QImage::Format_ARGB32, rng)}) {
        QByteArray good;
        bag.WriteP(good, picture);
        ASSERT_TRUE(bag.ReadP(good) == picture);
        const qsizetype header = headerLength(good);
        ASSERT_LT(header, good.size());
        int readBack = 0;
        for (qsizetype at = 0; at < header; ++at) {
            for (int bit = 0; bit < 8; ++bit) {
                QByteArray bad = good;
                bad[at] = char(bad[at] ^ (1 << bit));
                if (!bag.ReadP(bad).isNull())
                    ++readBack;
            }
        }
        EXPECT_EQ(readBack, 0) << "format " << picture.format() << ", header of " << header << " bytes";
    }
}

}
