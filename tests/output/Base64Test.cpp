#include "output/Base64.h"
#include "output/Base64Detail.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray randomBytes(qsizetype n, quint32 seed)
{
    QByteArray b(n, Qt::Uninitialized);
    QRandomGenerator rng(seed);
    for (char& c : b)
        c = char(rng.generate());
    return b;
}

QString reference(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

// The encoder as this machine runs it, and without its vector kernel.
struct Encoder {
    const char* name;
    QString (*encode)(QByteArrayView);
};
const Encoder Encoders[] = {{"EncodeBytes", &Base64::EncodeBytes},
                            {"portable", &Base64::Detail::EncodeBytesPortable}};

TEST(Base64, Rfc4648Vectors)
{
    struct Case { const char* in; const char* out; };
    for (const Case c : {Case{"", ""}, Case{"f", "Zg=="}, Case{"fo", "Zm8="}, Case{"foo", "Zm9v"},
                         Case{"foob", "Zm9vYg=="}, Case{"fooba", "Zm9vYmE="}, Case{"foobar", "Zm9vYmFy"}})
        EXPECT_EQ(Base64::EncodeBytes(QByteArray(c.in)), QString::fromLatin1(c.out)) << c.in;
}

TEST(Base64, SixtyTwoAndSixtyThreeAreStandardAlphabet)
{
    // 0xFB 0xEF 0xBE is 62 four times; 0xFF 0xFF 0xFF is 63 four times.
    EXPECT_EQ(Base64::EncodeBytes(QByteArray("\xFB\xEF\xBE")), u"++++");
    EXPECT_EQ(Base64::EncodeBytes(QByteArray("\xFF\xFF\xFF")), u"////");
    EXPECT_EQ(Base64::EncodeBytes(QByteArray("\xFB\xFF")), u"+/8=");
    // Long enough for the vector kernel.
    for (const Encoder& e : Encoders) {
        EXPECT_EQ(e.encode(QByteArray("\xFB\xEF\xBE").repeated(20)), QString(80, u'+')) << e.name;
        EXPECT_EQ(e.encode(QByteArray("\xFF\xFF\xFF").repeated(20)), QString(80, u'/')) << e.name;
    }
}

TEST(Base64, MatchesReferenceForEveryLengthUpTo1000)
{
    // Every length meets every mix of the six-byte steps, the three-byte steps
    // and the padded tail; the offset varies the input's alignment.
    const QByteArray pool = randomBytes(1100, 1);
    for (const Encoder& e : Encoders) {
        for (qsizetype n = 0; n <= 1000; ++n) {
            const QByteArray bytes = pool.mid(n % 7, n);
            ASSERT_EQ(e.encode(bytes), reference(bytes)) << e.name << ", length " << n;
        }
    }
}

TEST(Base64, MatchesReferenceOnMegabytes)
{
    for (const qsizetype n : {qsizetype(3 << 20), qsizetype((3 << 20) + 1), qsizetype((3 << 20) + 2)}) {
        const QByteArray bytes = randomBytes(n, quint32(n));
        const QString expected = reference(bytes);
        for (const Encoder& e : Encoders)
            ASSERT_EQ(e.encode(bytes), expected) << e.name << ", length " << n;
    }
}

TEST(Base64, AcceptsAViewIntoLargerData)
{
    const QByteArray bytes("xxfoobaryy");
    EXPECT_EQ(Base64::EncodeBytes(QByteArrayView(bytes).sliced(2, 6)), u"Zm9vYmFy");
}

class Base64File : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
};

TEST_F(Base64File, MissingFileGivesNoValue)
{
    EXPECT_FALSE(Base64::FileExists(path("missing.jpg")));
    EXPECT_FALSE(Base64::EncodeFile(path("missing.jpg")).has_value());
}

TEST_F(Base64File, FolderCountsAsMissing)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    EXPECT_FALSE(Base64::FileExists(path("sub")));
    EXPECT_FALSE(Base64::EncodeFile(path("sub")).has_value());
}

TEST_F(Base64File, EmptyFileGivesEmptyText)
{
    TestSupport::writeFile(path("empty.jpg"), QByteArray());
    EXPECT_TRUE(Base64::FileExists(path("empty.jpg")));
    const std::optional<QString> text = Base64::EncodeFile(path("empty.jpg"));
    ASSERT_TRUE(text.has_value());
    EXPECT_TRUE(text->isEmpty());
}

TEST_F(Base64File, FileGivesOneLineOfItsBytes)
{
    // More than 57 bytes: encoders that wrap at 76 characters would break the line.
    const QByteArray bytes = randomBytes(4000, 5);
    TestSupport::writeFile(path("pic.jpg"), bytes);
    const std::optional<QString> text = Base64::EncodeFile(path("pic.jpg"));
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, reference(bytes));
    EXPECT_FALSE(text->contains(u'\n'));
}

}
