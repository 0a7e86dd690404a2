// Random pictures, blocks and byte strings. Run under AddressSanitizer and UBSan
// by scripts/sanitize.sh (-R OutputFuzz). QARN_FUZZ_SEED=<n> replays one seed, and
// QARN_FUZZ_ROUNDS=<n> runs longer.
#include "OutputPictures.h"
#include "output/Base64.h"
#include "output/ExcelPropertyBag.h"

#include <QtEndian>

#include <gtest/gtest.h>

namespace {

quint32 seed()
{
    bool ok = false;
    const quint32 s = qEnvironmentVariable("QARN_FUZZ_SEED").toUInt(&ok);
    return ok ? s : 20261212u;
}

int rounds(int normal)
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("QARN_FUZZ_ROUNDS", &ok);
    return ok && n > 0 ? n : normal;
}

QImage randomPicture(QRandomGenerator& rng)
{
    const auto format = QImage::Format(1 + rng.bounded(QImage::NImageFormats - 1));
    const int w = 1 + int(rng.bounded(70)), h = 1 + int(rng.bounded(40));
    QImage img = OutputPictures::randomPixels(w, h, format, rng);
    // Flat runs, as drawings have, besides the noise.
    if (rng.bounded(2)) {
        for (int y = 0; y < h; y += 2)
            std::fill(img.scanLine(y), img.scanLine(y) + img.bytesPerLine(), uchar(0xFF));
    }
    return img;
}

TEST(OutputFuzz, RandomPicturesRoundTrip)
{
    QRandomGenerator rng(seed());
    const ExcelPropertyBag bag;
    QByteArray block;
    for (int i = 0; i < rounds(300); ++i) {
        const QImage picture = randomPicture(rng);
        bag.WriteP(block, picture);
        const QImage back = bag.ReadP(block);
        ASSERT_TRUE(back == picture) << "seed " << seed() << " round " << i << " format " << picture.format();
    }
}

TEST(OutputFuzz, SpoiltBlocksNeverCrash)
{
    QRandomGenerator rng(seed() + 1);
    const ExcelPropertyBag bag;
    for (int i = 0; i < rounds(300); ++i) {
        const QImage picture = randomPicture(rng);
        QByteArray block;
        bag.WriteP(block, picture);
        switch (rng.bounded(5)) {
        case 0: // flip bytes anywhere
            for (int k = 1 + int(rng.bounded(4)); k > 0; --k)
                block[rng.bounded(block.size())] = char(rng.generate());
            break;
        case 1: // cut short
            block.truncate(rng.bounded(block.size()));
            break;
        case 2: // add bytes
            block.insert(rng.bounded(block.size() + 1), QByteArray(1 + int(rng.bounded(9)), char(rng.generate())));
            break;
        case 3: // a random header number (sizes, format, layout, colours, bands)
            qToLittleEndian(rng.generate(), block.data() + 4 * (2 + rng.bounded(6)));
            break;
        default: // a small lie in a size
            qToLittleEndian(qFromLittleEndian<quint32>(block.constData() + 8) + 1, block.data() + 8);
            break;
        }
        const QImage back = bag.ReadP(block);
        // A spoilt block is no picture; only a change that changed nothing reads back.
        EXPECT_TRUE(back.isNull() || back == picture) << "seed " << seed() << " round " << i;
    }
}

TEST(OutputFuzz, SpoiltBandedBlocksNeverCrash)
{
    // A picture big enough for several bands that packs small, so that the band
    // table and every band's frame get hit.
    QRandomGenerator rng(seed() + 4);
    QImage picture(2000, 1500, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            line[x] = qRgb(x / 8, y / 6, (x ^ y) & 0x30);
    }
    const ExcelPropertyBag bag;
    QByteArray good;
    bag.WriteP(good, picture);
    ASSERT_TRUE(bag.ReadP(good) == picture);
    for (int i = 0; i < rounds(60); ++i) {
        QByteArray block = good;
        if (rng.bounded(2)) {
            block[rng.bounded(block.size())] = char(rng.generate());
        } else {
            // Header and band table (four bands): the first 48 bytes.
            block[rng.bounded(48)] = char(rng.generate());
        }
        const QImage back = bag.ReadP(block);
        EXPECT_TRUE(back.isNull() || back == picture) << "round " << i;
    }
}

TEST(OutputFuzz, RandomBytesAreNoBlock)
{
    QRandomGenerator rng(seed() + 2);
    const ExcelPropertyBag bag;
    for (int i = 0; i < rounds(2000); ++i) {
        QByteArray bytes(qsizetype(rng.bounded(200)), Qt::Uninitialized);
        for (char& c : bytes)
            c = char(rng.generate());
        // Half of them start like a block, to get past the magic and the key.
        if (rng.bounded(2) && bytes.size() >= 8)
            bytes.replace(0, 8, QByteArray("QPB\x02\x03pic", 8));
        EXPECT_TRUE(bag.ReadP(bytes).isNull());
    }
}

TEST(OutputFuzz, Base64OfRandomBytesMatchesReference)
{
    QRandomGenerator rng(seed() + 3);
    for (int i = 0; i < rounds(500); ++i) {
        QByteArray bytes(qsizetype(rng.bounded(5000)), Qt::Uninitialized);
        for (char& c : bytes)
            c = char(rng.generate());
        const qsizetype from = bytes.isEmpty() ? 0 : rng.bounded(bytes.size());
        const QByteArrayView view = QByteArrayView(bytes).sliced(from);
        ASSERT_EQ(Base64::EncodeBytes(view), QString::fromLatin1(view.toByteArray().toBase64())) << "round " << i;
    }
}

}
