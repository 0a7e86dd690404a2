// Names of a hand-over, the page script's literals and the Save dialog's type rule.
#include "output/HandOverNames.h"
#include "output/HandOverScript.h"
#include "output/SaveAsRules.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

namespace {

QDateTime at(int y, int mo, int d, int h, int mi, int s, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
}

TEST(HandOverNames, StemIsPaddedLocalTimeMillisecondsAndARandomPart)
{
    struct Case {
        QDateTime now;
        quint32 random;
        const char* stem;
    };
    const Case cases[] = {
        {at(2026, 1, 2, 3, 4, 5, 7), 0x00abcdef, "20260102030405007_abcdef"},
        {at(2026, 12, 7, 4, 5, 9, 999), 0x1, "20261207040509999_000001"},
        {at(2026, 11, 2, 23, 59, 59), 0xff123456, "20261102235959000_123456"}, // 24-hour clock, 6 hex digits
    };
    for (const Case& c : cases) {
        const QString stem = HandOverNames::stem(c.now, c.random);
        EXPECT_EQ(stem, QString::fromLatin1(c.stem));
        EXPECT_EQ(HandOverNames::localName(stem), stem + ".JPG");
        EXPECT_EQ(HandOverNames::remoteName(stem, "/tmp/" + HandOverNames::localName(stem)), stem + ".jpg");
        EXPECT_EQ(HandOverNames::remotePath(stem + ".jpg"), "/temppic/" + stem + ".jpg");
        EXPECT_EQ(HandOverNames::viewLink(stem + ".jpg"), "/Admin/Mail/viewfile.aspx?f=/Files/uploadfile/temppic/" + stem + ".jpg");
    }
}

TEST(HandOverNames, TempFolderIsTempThenTmpdirThenTmp)
{
    struct Case {
        const char* temp;
        const char* tmpdir;
        const char* folder;
    };
    const Case cases[] = {
        {"/a/b", "/c", "/a/b/"},
        {"/a/b/", "", "/a/b/"},
        {"", "/c", "/c/"},
        {"", "", "/tmp/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HandOverNames::tempFolder(c.temp, c.tmpdir), QString::fromLatin1(c.folder)) << c.temp << "|" << c.tmpdir;
}

TEST(HandOverNames, AReservedTempFileNeverReplacesAnExistingOne)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + '/';
    const QDateTime now = at(2026, 3, 4, 5, 6, 7, 8);
    // Someone already holds the name the first draw gives.
    const QString taken = folder + HandOverNames::localName(HandOverNames::stem(now, 1));
    QFile f(taken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("someone else's picture");
    f.close();

    quint32 draw = 0;
    const auto path = HandOverNames::reserveTempFile(folder, now, [&] { return ++draw; });
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, folder + HandOverNames::localName(HandOverNames::stem(now, 2)));
    EXPECT_TRUE(QFileInfo::exists(*path));
    EXPECT_EQ(QFileInfo(*path).size(), 0);
    QFile kept(taken);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "someone else's picture");

    // Two hand-overs in the same millisecond get two files.
    std::set<QString> paths;
    for (int i = 0; i < 2; ++i)
        paths.insert(*HandOverNames::reserveTempFile(folder, now, [] { return QRandomGenerator::global()->generate(); }));
    EXPECT_EQ(paths.size(), 2u);
}

TEST(HandOverNames, AFolderThatCannotTakeAFileGivesNoNameAndTheReason)
{
    QString error;
    EXPECT_FALSE(HandOverNames::reserveTempFile("/nonexistent-folder-for-qarn/", QDateTime::currentDateTime(), [] { return 1u; }, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(HandOverScript, KeepsTheShapeTheWebSystemExpects)
{
    EXPECT_EQ(HandOverScript::script("/tmp/20261207040509000_000001.JPG", "QUJD"),
              "eval('ifr'+document.getElementById('txtImMenuId').value).ActiveWindow.GetHtmlWindow()"
              ".VovAZ.Base64('/tmp/20261207040509000_000001.JPG','QUJD');window.focus();");
}

TEST(HandOverScript, StringLiteralsEscapeWhatWouldEndThem)
{
    struct Case {
        QString text;
        QString literal;
    };
    const Case cases[] = {
        {"a'b", R"('a\'b')"},
        {R"(a\b)", R"('a\\b')"},
        {R"(a"b)", R"('a\"b')"},
        {"a\nb\rc", R"('a\nb\rc')"},
        {QString("a") + QChar(0x2028) + QChar(0x0001), R"('a\u2028\u0001')"},
        {"截图 x", "'截图 x'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HandOverScript::stringLiteral(c.text), c.literal) << c.text.toStdString();
}

TEST(SaveAsRules, TypeIsWhatFollowsTheLastDotOfTheFileName)
{
    struct Case {
        const char* path;
        const char* type;
    };
    const Case cases[] = {
        {"/home/u/shot.JPG", "JPG"},
        {"/home/u/a.b.png", "png"},
        {"/home/u/shot.tiff", "tiff"},
        {"/home/u/shot.", ""},
        {"/home/u/shot", "shot"},
        {"/home/u.v/shot", "shot"}, // a dot in a folder name is not the file's
    };
    for (const Case& c : cases)
        EXPECT_EQ(SaveAsRules::typeOf(c.path), QString::fromLatin1(c.type)) << c.path;
}

}
