#include "platform/AppPath.h"
#include "platform/ProfileFile.h"
#include "settings/AppKey.h"
#include "settings/Ini.h"
#include "support/AppFolderTest.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

#include <gtest/gtest.h>

namespace {

class IniTest : public AppFolderTest
{
protected:
    QString file() const { return dir.filePath(QStringLiteral("QARN.ini")); }
    QByteArray bytes() const { return TestSupport::readFile(file()); }
    void put(const QByteArray& b) const { TestSupport::writeFile(file(), b); }
};

TEST_F(IniTest, FirstStartWritesDefaultsInOrder)
{
    EXPECT_EQ(INI::ReadIniString("QARN", "TITLE", "QARN"), "QARN");
    EXPECT_EQ(INI::ReadIniString("QARN", "URL", "about:请先设置服务器地址!"), "about:请先设置服务器地址!");
    EXPECT_EQ(INI::ReadIniInt("QARN", "AUTORUN", 0), 0);
    EXPECT_EQ(bytes(), ProfileFile::toLegacy("[QARN]\r\nTITLE=QARN\r\nURL=about:请先设置服务器地址!\r\n"));
}

TEST_F(IniTest, EmptyValueReadsAsDefaultAndIsWrittenBack)
{
    put("[QARN]\r\nURL=   \r\n");
    EXPECT_EQ(INI::ReadIniString("QARN", "URL", "about:x"), "about:x");
    EXPECT_EQ(bytes(), "[QARN]\r\nURL=about:x\r\n");
}

TEST_F(IniTest, NamesMatchWithoutCaseAndBlanksAroundValuesDrop)
{
    put("[qarn]\r\n  Title =  My Company  \r\nurl=\"http://a/ b\"\r\n");
    EXPECT_EQ(INI::ReadIniString("QARN", "TITLE", "QARN"), "My Company");
    EXPECT_EQ(INI::ReadIniString("QARN", "URL", "x"), "http://a/ b");
}

TEST_F(IniTest, IntegersAreWrittenWithASignSlot)
{
    struct Case { int value; const char* text; };
    for (const Case c : {Case{0, " 0"}, Case{5, " 5"}, Case{-1, "-1"}, Case{-32768, "-32768"}}) {
        INI::WriteIniInt("QARN", "AUTORUN", c.value);
        EXPECT_EQ(bytes(), QByteArray("[QARN]\r\nAUTORUN=") + c.text + "\r\n") << c.value;
        EXPECT_EQ(INI::ReadIniInt("QARN", "AUTORUN", 7), c.value);
    }
}

TEST_F(IniTest, IntegerReadsLikeTheProfileFunction)
{
    struct Case { QByteArray stored; std::optional<qint16> expected; };
    const Case cases[] = {
        {"", 0}, {"12abc", 12}, {"abc", 0}, {"-1", -1}, {"+3", 3},
        {"32767", 32767}, {"32768", std::nullopt}, {"-40000", std::nullopt},
        {"4294967295", -1}, // a 32-bit unsigned -1
    };
    for (const Case& c : cases) {
        put("[QARN]\r\nAUTORUN=" + c.stored + "\r\n");
        EXPECT_EQ(INI::ReadIniInt("QARN", "AUTORUN", 9), c.expected) << c.stored.constData();
    }
    put("[QARN]\r\n");
    EXPECT_EQ(INI::ReadIniInt("QARN", "AUTORUN", 9), 9);
}

TEST_F(IniTest, LongValueComesBackWhole)
{
    const QString url = "http://example.test/" + QString(300, u'a');
    INI::WriteIniString("QARN", "URL", url);
    EXPECT_EQ(INI::ReadIniString("QARN", "URL", "x"), url);
}

TEST_F(IniTest, ChineseTitleIsStoredInTheLegacyCodePage)
{
    INI::WriteIniString("QARN", "Title", "澜柯公司");
    EXPECT_EQ(bytes(), QByteArray("[QARN]\r\nTitle=\xC0\xBD\xBF\xC2\xB9\xAB\xCB\xBE\r\n"));
    EXPECT_EQ(INI::ReadIniString("QARN", "TITLE", "QARN"), "澜柯公司");
}

TEST_F(IniTest, WriteKeepsOtherSectionsCommentsAndJunk)
{
    const QByteArray before =
        "; company settings\n[Other]\nkey = v\n\n[QARN]\nTITLE=Old\n\xff\xfe junk\nURL=http://x\n[Tail]\na=1\n";
    put(before);
    INI::WriteIniString("QARN", "Title", "New");
    INI::WriteIniString("QARN", "Extra", "1");
    INI::WriteIniString("Fresh", "k", "v");
    EXPECT_EQ(bytes(),
              "; company settings\r\n[Other]\r\nkey = v\r\n\r\n[QARN]\r\nTITLE=New\r\n\xff\xfe junk\r\n"
              "URL=http://x\r\nExtra=1\r\n[Tail]\r\na=1\r\n\r\n[Fresh]\r\nk=v\r\n");
    EXPECT_EQ(INI::ReadIniString("Other", "KEY", "d"), "v");
    EXPECT_EQ(INI::ReadIniString("QARN", "URL", "d"), "http://x");
}

TEST_F(IniTest, ValueWithLineBreakCannotAddKeys)
{
    INI::WriteIniString("QARN", "Title", "a\r\n[Evil]\nURL=x");
    EXPECT_EQ(INI::ReadIniString("QARN", "Title", "d"), "a  [Evil] URL=x");
    EXPECT_EQ(ProfileFile::readString(file(), "Evil", "URL"), std::nullopt);
}

TEST_F(IniTest, BinaryJunkFileStillReadsAndKeepsItsBytes)
{
    QByteArray junk;
    for (int i = 0; i < 2048; ++i)
        junk.append(char((i * 7919) & 0xff));
    junk.replace('[', '(');
    put(junk);
    EXPECT_EQ(INI::ReadIniString("QARN", "TITLE", "QARN"), "QARN");
    EXPECT_TRUE(bytes().contains("[QARN]\r\nTITLE=QARN\r\n"));
    QByteArray kept = junk;
    kept.replace("\r\n", "\n").replace("\n", "\r\n");
    EXPECT_TRUE(bytes().startsWith(kept));
}

TEST_F(IniTest, ReadOnlyFolderLosesNothingAndSaysNothing)
{
    put("[QARN]\r\nURL=http://keep\r\n");
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    INI::WriteIniString("QARN", "Title", "X");
    EXPECT_EQ(bytes(), "[QARN]\r\nURL=http://keep\r\n");
    EXPECT_EQ(INI::ReadIniString("QARN", "TITLE", "QARN"), "QARN");
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(IniTest, MissingFolderReadsDefaultsWithoutWriting)
{
    AppPath::setForTesting(dir.filePath("gone"));
    EXPECT_EQ(INI::ReadIniString("QARN", "TITLE", "QARN"), "QARN");
    EXPECT_EQ(INI::ReadIniInt("QARN", "AUTORUN", 0), 0);
    EXPECT_FALSE(QFile::exists(dir.filePath("gone/QARN.ini")));
}

TEST_F(IniTest, UnreadableFileIsNeverReplaced)
{
    // A folder where the file should be: reads give defaults, writes change nothing.
    ASSERT_TRUE(QDir(dir.path()).mkdir("QARN.ini"));
    EXPECT_EQ(INI::ReadIniString("QARN", "URL", "about:x"), "about:x");
    EXPECT_TRUE(QFileInfo(file()).isDir());
}

TEST_F(IniTest, FileBesideTheExecutable)
{
    EXPECT_EQ(INI::IniFilePath("QARN"), dir.path() + "/QARN.ini");
}

}
