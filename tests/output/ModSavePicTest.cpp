#include "OutputPictures.h"
#include "output/ModSavePic.h"
#include "platform/MsgBox.h"
#include "platform/ScreenPointer.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QImageReader>
#include <QSet>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <cmath>
#include <optional>

#include <sys/stat.h>

namespace {

// --- reading the files back ----------------------------------------------------

enum class Kind { Jpeg, Png, Gif, Tiff, Bmp, Unknown };

Kind kindOf(const QByteArray& b)
{
    if (b.startsWith("\xFF\xD8\xFF"))
        return Kind::Jpeg;
    if (b.startsWith("\x89PNG\r\n\x1A\n"))
        return Kind::Png;
    if (b.startsWith("GIF87a") || b.startsWith("GIF89a"))
        return Kind::Gif;
    if (b.startsWith(QByteArray("II*\0", 4)) || b.startsWith(QByteArray("MM\0*", 4)))
        return Kind::Tiff;
    if (b.startsWith("BM"))
        return Kind::Bmp;
    return Kind::Unknown;
}

// libjpeg's base tables (ITU T.81 Annex K), in natural order, and the zigzag order
// in which DQT segments list them.
constexpr std::array<int, 64> Luminance = {16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26, 58, 60, 55,
                                           14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51, 87, 80, 62,
                                           18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81, 104, 113, 92,
                                           49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
constexpr std::array<int, 64> Chrominance = {17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99,
                                             24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99, 99, 99, 99, 99, 99,
                                             99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
                                             99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};
constexpr std::array<int, 64> ZigZag = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                        12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                        35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                        58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// The table libjpeg's jpeg_set_quality(quality, baseline) makes, in natural order.
std::array<int, 64> scaledTable(const std::array<int, 64>& base, int quality)
{
    const int scale = quality < 50 ? 5000 / quality : 200 - 2 * quality;
    std::array<int, 64> t{};
    for (int i = 0; i < 64; ++i)
        t[i] = std::clamp((base[i] * scale + 50) / 100, 1, 255);
    return t;
}

// Quantisation tables by id, in natural order, from the DQT segments before the scan.
std::map<int, std::array<int, 64>> quantTables(const QByteArray& b)
{
    std::map<int, std::array<int, 64>> tables;
    qsizetype i = 2;
    while (i + 4 <= b.size() && uchar(b[i]) == 0xFF) {
        const uchar marker = uchar(b[i + 1]);
        const int length = qFromBigEndian<quint16>(b.constData() + i + 2);
        if (marker == 0xDA)
            break;
        if (marker == 0xDB) {
            qsizetype at = i + 4;
            while (at < i + 2 + length) {
                const int precision = uchar(b[at]) >> 4, id = uchar(b[at]) & 15;
                std::array<int, 64> t{};
                for (int k = 0; k < 64; ++k)
                    t[ZigZag[k]] = precision ? qFromBigEndian<quint16>(b.constData() + at + 1 + 2 * k)
                                             : uchar(b[at + 1 + k]);
                tables[id] = t;
                at += 1 + 64 * (precision ? 2 : 1);
            }
        }
        i += 2 + length;
    }
    return tables;
}

// The values of a TIFF tag in the first directory (SHORT or LONG values).
std::vector<quint32> tiffTag(const QByteArray& b, quint16 tag)
{
    const bool le = b.startsWith("II");
    auto u16 = [&](qsizetype at) -> quint32 {
        return le ? qFromLittleEndian<quint16>(b.constData() + at) : qFromBigEndian<quint16>(b.constData() + at);
    };
    auto u32 = [&](qsizetype at) -> quint32 {
        return le ? qFromLittleEndian<quint32>(b.constData() + at) : qFromBigEndian<quint32>(b.constData() + at);
    };
    const quint32 ifd = u32(4);
    const quint32 entries = u16(ifd);
    for (quint32 e = 0; e < entries; ++e) {
        const qsizetype at = ifd + 2 + 12 * e;
        if (u16(at) != tag)
            continue;
        const quint32 type = u16(at + 2), count = u32(at + 4);
        const int size = type == 3 ? 2 : 4;
        const qsizetype values = count * size <= 4 ? at + 8 : u32(at + 8);
        std::vector<quint32> out;
        for (quint32 k = 0; k < count; ++k)
            out.push_back(size == 2 ? u16(values + 2 * k) : u32(values + 4 * k));
        return out;
    }
    return {};
}

// Mean absolute difference per channel between two pictures of the same size.
double meanChannelError(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * x.width() * x.height());
}

int colourCount(const QImage& img)
{
    QSet<QRgb> colours;
    const QImage x = img.convertToFormat(QImage::Format_RGB32);
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col)
            colours.insert(x.pixel(col, row));
    return int(colours.size());
}

unsigned modeOf(const QString& file)
{
    struct stat st;
    return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0u;
}

bool sameRgb(const QImage& a, const QImage& b)
{
    return a.convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32);
}

// --- fixture -------------------------------------------------------------------

class SaveImageFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ScreenPointer::set(ScreenPointer::Default);
        previous = MsgBox::setHandler([this](const MsgBox::Request& r) {
            boxes.push_back(r);
            pointerAtBox.push_back(ScreenPointer::current());
            return MsgBox::Ok;
        });
    }
    void TearDown() override
    {
        MsgBox::setHandler(previous);
        // Whatever happened, the pointer is back to default.
        EXPECT_EQ(ScreenPointer::current(), ScreenPointer::Default);
        for (const int p : pointerAtBox)
            EXPECT_EQ(p, ScreenPointer::Default) << "the box came up over the busy pointer";
    }

    QString path(const QString& name) const { return dir.filePath(name); }
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System); }
    void save(const QImage& picture, const QString& name, const QString& type, int depth = 24, int compression = 6)
    {
        ModSavePic::SaveImageFile(picture, path(name), type, 80, depth, compression);
    }
    // The error number shown in the one box, or nothing when no box came up.
    std::optional<int> shownError() const
    {
        if (boxes.empty())
            return std::nullopt;
        const QStringList lines = boxes.back().text.split(QStringLiteral("\r\n"));
        if (lines.size() != 4 || !lines[2].startsWith(QStringLiteral("错误号: ")))
            return -1;
        return lines[2].mid(5).toInt();
    }

    QTemporaryDir dir;
    MsgBox::Handler previous;
    std::vector<MsgBox::Request> boxes;
    std::vector<int> pointerAtBox;
};

TEST_F(SaveImageFile, TypesPickTheirFormats)
{
    const QImage picture = OutputPictures::screenshot();
    struct Case { const char* type; Kind kind; };
    const Case cases[] = {{"JPG", Kind::Jpeg}, {"jpg", Kind::Jpeg},  {"Jpg", Kind::Jpeg}, {"jpeg", Kind::Jpeg},
                          {"png", Kind::Png},  {"gif", Kind::Gif},   {"tiff", Kind::Tiff}, {"TIFF", Kind::Tiff},
                          {"tif", Kind::Tiff}, {"bmp", Kind::Bmp},   {"", Kind::Unknown},  {"txt", Kind::Unknown}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        boxes.clear();
        const QString name = QStringLiteral("out_%1.x").arg(QString::fromLatin1(c.type));
        save(picture, name, QString::fromLatin1(c.type));
        const QByteArray bytes = TestSupport::readFile(path(name));
        if (c.kind == Kind::Unknown) {
            EXPECT_FALSE(QFile::exists(path(name)));
            EXPECT_EQ(shownError(), 9);
            continue;
        }
        ASSERT_EQ(kindOf(bytes), c.kind);
        EXPECT_TRUE(boxes.empty());
        const QImage back = QImage::fromData(bytes);
        ASSERT_EQ(back.size(), picture.size());
        switch (c.kind) {
        case Kind::Jpeg: {
            const auto tables = quantTables(bytes);
            ASSERT_EQ(tables.size(), 2u);
            EXPECT_EQ(tables.at(0), scaledTable(Luminance, 80));
            EXPECT_EQ(tables.at(1), scaledTable(Chrominance, 80));
            break;
        }
        case Kind::Png:
            EXPECT_TRUE(sameRgb(back, picture));
            break;
        case Kind::Gif:
            EXPECT_LE(colourCount(back), 256);
            EXPECT_LT(meanChannelError(back, picture), 2.0);
            break;
        case Kind::Tiff:
            EXPECT_EQ(tiffTag(bytes, 259), std::vector<quint32>{1});         // no compression
            EXPECT_EQ(tiffTag(bytes, 277), std::vector<quint32>{3});         // RGB, no alpha
            EXPECT_EQ(tiffTag(bytes, 258), (std::vector<quint32>{8, 8, 8})); // 24 bits
            EXPECT_TRUE(sameRgb(back, picture));
            break;
        case Kind::Bmp:
            EXPECT_EQ(qFromLittleEndian<quint16>(bytes.constData() + 28), 24);
            EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 30), 0u); // BI_RGB
            EXPECT_TRUE(sameRgb(back, picture));
            break;
        case Kind::Unknown:
            break;
        }
    }
    // Nothing else was left in the folder (no half-written or temporary files).
    EXPECT_EQ(files().size(), 10);
}

TEST_F(SaveImageFile, UnknownTypeShowsTheErrorBoxExactly)
{
    save(OutputPictures::flatUi(), QStringLiteral("a.txt"), QStringLiteral("txt"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, QStringLiteral("错误"));
    EXPECT_EQ(boxes[0].icon, MsgBox::Icon::Information);
    EXPECT_EQ(boxes[0].buttons, MsgBox::Buttons::Ok);
    EXPECT_EQ(boxes[0].text, QStringLiteral("在保存图片的过程中发生错误:\r\n\r\n错误号: 9\r\n错误描述: 下标越界"));
    EXPECT_TRUE(files().isEmpty());
}

TEST_F(SaveImageFile, JpegQualityFollowsTheArgument)
{
    const QImage picture = OutputPictures::flatUi();
    for (const int quality : {30, 95}) {
        ModSavePic::SaveImageFile(picture, path(QStringLiteral("q.jpg")), QStringLiteral("jpg"), quality, 24, 6);
        const auto tables = quantTables(TestSupport::readFile(path(QStringLiteral("q.jpg"))));
        ASSERT_EQ(tables.count(0), 1u);
        EXPECT_EQ(tables.at(0), scaledTable(Luminance, quality)) << quality;
    }
}

TEST_F(SaveImageFile, GifKeepsAScreenshotsColoursClose)
{
    // Few colours: the palette holds them exactly.
    const QImage flat = OutputPictures::flatUi();
    save(flat, QStringLiteral("flat.gif"), QStringLiteral("gif"));
    EXPECT_TRUE(sameRgb(QImage(path(QStringLiteral("flat.gif"))), flat));

    // Many colours (antialiased text, gradients): a palette fitted to the picture
    // stays close where a fixed colour cube would be off by ten levels or more.
    const QImage shot = OutputPictures::screenshot(480, 300);
    ASSERT_GT(colourCount(shot), 256);
    save(shot, QStringLiteral("shot.gif"), QStringLiteral("gif"));
    const QImage back(path(QStringLiteral("shot.gif")));
    ASSERT_EQ(back.size(), shot.size());
    EXPECT_LE(colourCount(back), 256);
    EXPECT_LT(meanChannelError(back, shot), 2.0);
}

TEST_F(SaveImageFile, TiffHonoursDepthAndCompression)
{
    const QImage picture = OutputPictures::screenshot(64, 48);
    struct Case { int depth; int compression; quint32 photometric; std::vector<quint32> bits; quint32 tiffCompression; };
    // Platform compression values: 6 none, 2 LZW; TIFF's own: 1 none, 5 LZW.
    // Photometric 2 is RGB, 3 a palette.
    const Case cases[] = {{24, 6, 2, {8, 8, 8}, 1}, {32, 6, 2, {8, 8, 8, 8}, 1}, {24, 2, 2, {8, 8, 8}, 5},
                          {8, 6, 3, {8}, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.depth << " bits, compression " << c.compression);
        save(picture, QStringLiteral("t.tiff"), QStringLiteral("tiff"), c.depth, c.compression);
        const QByteArray bytes = TestSupport::readFile(path(QStringLiteral("t.tiff")));
        ASSERT_EQ(kindOf(bytes), Kind::Tiff);
        EXPECT_EQ(tiffTag(bytes, 262), std::vector<quint32>{c.photometric});
        EXPECT_EQ(tiffTag(bytes, 258), c.bits);
        EXPECT_EQ(tiffTag(bytes, 259), std::vector<quint32>{c.tiffCompression});
        if (c.depth >= 24) {
            EXPECT_TRUE(sameRgb(QImage::fromData(bytes), picture));
        }
    }
    EXPECT_TRUE(boxes.empty());
    // Depths and codecs the encoder cannot write are refused before anything is written.
    for (const auto& [depth, compression] : {std::pair{16, 6}, std::pair{24, 3}}) {
        boxes.clear();
        save(picture, QStringLiteral("refused.tiff"), QStringLiteral("tiff"), depth, compression);
        EXPECT_EQ(shownError(), 5);
        EXPECT_FALSE(QFile::exists(path(QStringLiteral("refused.tiff"))));
    }
}

TEST_F(SaveImageFile, ExistingFileIsReplacedKeepingItsPermissions)
{
    TestSupport::writeFile(path(QStringLiteral("old.png")), QByteArray(100000, 'x'));
    ASSERT_EQ(::chmod(QFile::encodeName(path(QStringLiteral("old.png"))).constData(), 0640), 0);
    const QImage picture = OutputPictures::flatUi();
    save(picture, QStringLiteral("old.png"), QStringLiteral("png"));
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(sameRgb(QImage(path(QStringLiteral("old.png"))), picture));
    EXPECT_EQ(modeOf(path(QStringLiteral("old.png"))), 0640u);
    EXPECT_EQ(files(), QStringList{QStringLiteral("old.png")});
}

TEST_F(SaveImageFile, NewFileGetsTheUsualPermissions)
{
    // Not the owner-only mode of a temporary file: others may read a saved picture
    // as they may read any file the user makes.
    const mode_t mask = ::umask(022);
    save(OutputPictures::flatUi(), QStringLiteral("new.bmp"), QStringLiteral("bmp"));
    ::umask(mask);
    EXPECT_EQ(modeOf(path(QStringLiteral("new.bmp"))), 0644u);
}

TEST_F(SaveImageFile, NullPictureWritesNothingAndShowsNothing)
{
    for (const char* type : {"jpg", "bmp", "txt"})
        save(QImage(), QStringLiteral("none.%1").arg(QLatin1String(type)), QString::fromLatin1(type));
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(files().isEmpty());
}

TEST_F(SaveImageFile, UnwritablePlaceShowsTheReasonAndLeavesNothing)
{
    TestSupport::writeFile(path(QStringLiteral("plain.txt")), "x");
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    for (const char* name : {"no/such/folder/a.jpg", "plain.txt/a.jpg", "folder"}) {
        SCOPED_TRACE(name);
        boxes.clear();
        save(OutputPictures::flatUi(), QString::fromLatin1(name), QStringLiteral("jpg"));
        ASSERT_EQ(shownError(), 75);
        const QString description = boxes.back().text.split(QStringLiteral("\r\n")).last();
        EXPECT_GT(description.size(), QStringLiteral("错误描述: ").size());
    }
    EXPECT_EQ(files(), QStringList{QStringLiteral("plain.txt")});
    EXPECT_EQ(TestSupport::readFile(path(QStringLiteral("plain.txt"))), "x");
}

TEST_F(SaveImageFile, FailedEncodingKeepsTheOldFile)
{
    // GIF cannot hold more than 65535 pixels a side: the encoder fails after the
    // file was opened, and the file that was there stays as it was.
    TestSupport::writeFile(path(QStringLiteral("keep.gif")), "old");
    QImage wide(70000, 1, QImage::Format_RGB32);
    wide.fill(Qt::red);
    save(wide, QStringLiteral("keep.gif"), QStringLiteral("gif"));
    EXPECT_EQ(shownError(), 75);
    EXPECT_EQ(TestSupport::readFile(path(QStringLiteral("keep.gif"))), "old");
    EXPECT_EQ(files(), QStringList{QStringLiteral("keep.gif")});
}

}
