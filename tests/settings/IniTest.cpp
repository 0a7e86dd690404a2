#include "support/FullDisk.h"
#include "platform/AppPath.h"
#include "platform/ProfileFile.h"
#include "settings/AppKey.h"
#include "settings/Ini.h"
#include "support/AppFolderTest.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstring>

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
        "; company settings\r\n[Other]\r\nkey = v\r\n\r\n[QARN]\r\nTITLE=Old\r\n\xff\xfe junk\r\nURL=http://x\r\n[Tail]\r\na=1\r\n";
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

TEST_F(IniTest, WriteKeepsEveryLineEndAndAddsCrLfOnlyToNewLines)
{
    struct Case { const char* what; QByteArray before; const char* key; QByteArray after; };
    const Case cases[] = {
        {"LF file, key replaced", "; c\n[QARN]\nTITLE=Old\nURL=u\n", "Title", "; c\n[QARN]\nTITLE=New\nURL=u\n"},
        {"LF file, key added", "[QARN]\nURL=u\n[Tail]\na=1\n", "Extra", "[QARN]\nURL=u\nExtra=New\r\n[Tail]\na=1\n"},
        {"LF file, section added", "[Other]\nk=v\n", "Extra", "[Other]\nk=v\n\r\n[QARN]\r\nExtra=New\r\n"},
        {"mixed ends", "[QARN]\r\nA=1\nTITLE=Old\r\nB=2\n", "Title", "[QARN]\r\nA=1\nTITLE=New\r\nB=2\n"},
        {"last line without end, replaced", "[QARN]\nTITLE=Old", "Title", "[QARN]\nTITLE=New"},
        {"last line without end, key added", "[QARN]\nURL=u", "Extra", "[QARN]\nURL=u\r\nExtra=New\r\n"},
        {"CR CR LF and a lone CR kept", "x\ry\r\r\n[QARN]\nTITLE=Old\r", "Title", "x\ry\r\r\n[QARN]\nTITLE=New\r"},
        {"binary junk with bare LFs", "\x01\n\x02\xff\n[QARN]\nTITLE=Old\n", "Title", "\x01\n\x02\xff\n[QARN]\nTITLE=New\n"},
    };
    for (const Case& c : cases) {
        put(c.before);
        EXPECT_TRUE(INI::WriteIniString("QARN", c.key, "New")) << c.what;
        EXPECT_EQ(bytes(), c.after) << c.what;
        EXPECT_EQ(INI::ReadIniString("QARN", c.key, "d"), "New") << c.what;
    }
}

TEST_F(IniTest, RandomLinesAndLineEndsStayAsTheyWere)
{
    // Whatever the file holds, a key written into a section it lacks leaves all of
    // it in front, byte for byte; a last line without an end gets one, and one
    // closed by a lone CR gets the LF after it.
    QRandomGenerator rng(2026);
    const char alphabet[] = {'a', 'K', '=', ' ', '\r', '\n', ';', '"', '\xff', '\x81', '\0', ']'};
    for (int round = 0; round < 300; ++round) {
        QByteArray content(qsizetype(rng.bounded(120)), Qt::Uninitialized);
        for (char& c : content)
            c = alphabet[rng.bounded(int(sizeof alphabet))];
        put(content);
        ASSERT_TRUE(INI::WriteIniString("QARN", "Title", "X")) << round;
        const QByteArray after = bytes();
        ASSERT_TRUE(after.startsWith(content)) << round;
        const QByteArray added = after.mid(content.size());
        const bool needsEnd = !content.isEmpty() && !content.endsWith('\n') && !content.endsWith('\r');
        const bool needsLf = content.endsWith('\r');
        // At most a line end (or its LF) for the last line and a blank line before the new section.
        const QByteArray section = "[QARN]\r\nTitle=X\r\n";
        const QByteArray end = needsLf ? "\n" : "\r\n";
        EXPECT_TRUE(added == section || added == end + section || added == end + "\r\n" + section) << round;
        if (needsEnd || needsLf) {
            EXPECT_TRUE(added.startsWith(end)) << round;
        }
        EXPECT_EQ(INI::ReadIniString("QARN", "TITLE", "d"), "X") << round;
    }
}

TEST_F(IniTest, Utf8ByteOrderMarkIsSkippedOnReadAndKeptOnWrite)
{
    // An editor saved the file as UTF-8 with a mark: its text is UTF-8.
    const QByteArray bom = "\xEF\xBB\xBF";
    put(bom + QString("[QARN]\r\nTitle=澜柯 Ünïcode\r\nURL=http://oa.example/\r\n").toUtf8());
    EXPECT_EQ(INI::ReadIniString("QARN", "TITLE", "QARN"), "澜柯 Ünïcode");
    EXPECT_EQ(INI::ReadIniString("QARN", "URL", "about:x"), "http://oa.example/");
    EXPECT_TRUE(INI::WriteIniString("QARN", "Title", "新公司"));
    INI::WriteIniInt("QARN", "AUTORUN", -1);
    EXPECT_EQ(bytes(), bom + QString("[QARN]\r\nTitle=新公司\r\nURL=http://oa.example/\r\nAUTORUN=-1\r\n").toUtf8());
    EXPECT_EQ(INI::ReadIniInt("QARN", "AUTORUN", 0), -1);
}

TEST_F(IniTest, BrokenSurrogateBecomesOneQuestionMarkAndNothingElseGoes)
{
    const auto text = [](std::initializer_list<char16_t> units) { return QString(reinterpret_cast<const QChar*>(units.begin()), qsizetype(units.size())); };
    struct Case { QString value; QByteArray stored; };
    const Case cases[] = {
        {text({0xD800, u'A', u'B'}), "?AB"},          // lone high half before ordinary text
        {text({u'A', 0xD800}), "A?"},                 // lone high half at the end
        {text({0xDC00, u'B'}), "?B"},                 // lone low half
        {text({0xD800, 0xD800, u'A'}), "??A"},        // two high halves
        {text({u'x', 0xD83D, 0xDE00, u'y'}), "x?y"},  // a whole pair GBK cannot hold: one "?"
        {text({0x6F9C, 0xD800, 0x67EF}), "\xC0\xBD?\xBF\xC2"}, // Chinese around a broken half
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProfileFile::toLegacy(c.value), c.stored);
        INI::WriteIniString("QARN", "Title", c.value);
        EXPECT_EQ(bytes(), "[QARN]\r\nTitle=" + c.stored + "\r\n");
    }
}

TEST_F(IniTest, ValueWithLineBreakCannotAddKeys)
{
    INI::WriteIniString("QARN", "Title", "a\r\n[Evil]\nURL=x");
    EXPECT_EQ(INI::ReadIniString("QARN", "Title", "d"), "a  [Evil] URL=x");
    EXPECT_EQ(ProfileFile::readString(file(), "Evil", "URL"), std::nullopt);
}

TEST_F(IniTest, LastLineClosedByALoneCarriageReturnKeepsItsValueWhenKeysFollow)
{
    // A file cut after the CR of its last CRLF: a key added behind that line must
    // not join it (it would change the value and never read back itself).
    const struct {
        const char* file;
        const char* section;
        const char* expected;
    } cases[] = {
        {"[QARN]\r\nURL=http://keep\r", "QARN", "[QARN]\r\nURL=http://keep\r\nTitle=X\r\n"},
        {"[QARN]\r", "QARN", "[QARN]\r\nTitle=X\r\n"},
        {"[Other]\r\nURL=http://keep\r", "QARN", "[Other]\r\nURL=http://keep\r\n\r\n[QARN]\r\nTitle=X\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        put(c.file);
        ASSERT_TRUE(INI::WriteIniString(c.section, "Title", "X"));
        EXPECT_EQ(bytes(), c.expected);
        EXPECT_EQ(INI::ReadIniString(c.section, "TITLE", "d"), "X");
        if (QByteArray(c.file).contains("URL"))
            EXPECT_EQ(ProfileFile::readString(file(), c.file[1] == 'O' ? "Other" : "QARN", "URL"), "http://keep");
    }
}

TEST_F(IniTest, BinaryJunkFileStillReadsAndKeepsItsBytes)
{
    QByteArray junk;
    for (int i = 0; i < 2048; ++i)
        junk.append(char((i * 7919) & 0xff));
    junk.replace('[', '(');
    put(junk);
    EXPECT_EQ(INI::ReadIniString("QARN", "TITLE", "QARN"), "QARN");
    EXPECT_TRUE(bytes().startsWith(junk)) << "every byte of the junk stays, no CR added";
    EXPECT_TRUE(bytes().endsWith("[QARN]\r\nTITLE=QARN\r\n"));
}

// Runs one test of this program again as the unprivileged user "nobody" (from a
// copy of the program that nobody may run, with a temporary folder nobody may
// write to) and expects it to pass there.
void runAsNobody(const QString& test)
{
    const QString setpriv = QStandardPaths::findExecutable("setpriv");
    ASSERT_FALSE(setpriv.isEmpty()) << "setpriv (util-linux) is needed to run this as root";
    QTemporaryDir place;
    ASSERT_TRUE(place.isValid());
    const auto everyone = QFileDevice::Permissions(0x7777); // rwx for owner, user, group and others
    ASSERT_TRUE(QFile::setPermissions(place.path(), everyone));
    const QString bin = place.filePath("tests");
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationFilePath(), bin));
    ASSERT_TRUE(QFile::setPermissions(bin, everyone));
    ASSERT_TRUE(QDir(place.path()).mkdir("tmp"));
    ASSERT_TRUE(QFile::setPermissions(place.filePath("tmp"), everyone));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TMPDIR", place.filePath("tmp"));
    env.insert("HOME", place.filePath("tmp"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.remove("XDG_RUNTIME_DIR");
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(setpriv, {"--reuid=65534", "--regid=65534", "--clear-groups", "--", bin, "--gtest_filter=" + test});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString out = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
}

// The system's own words for an error number.
QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

TEST_F(IniTest, ReadOnlyFolderKeepsTheFileAndSaysWhy)
{
    // Root writes into read-only folders: there the case runs again as nobody.
    if (::geteuid() == 0) {
        runAsNobody("IniTest.ReadOnlyFolderKeepsTheFileAndSaysWhy");
        return;
    }
    put("[QARN]\r\nURL=http://keep\r\n");
    // Neither the program's folder nor the user's configuration folder may be written.
    const QByteArray config = QFile::encodeName(dir.filePath("config"));
    ASSERT_TRUE(QDir().mkpath(dir.filePath("config/qarn")));
    const QByteArray configBefore = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config);
    QFile::setPermissions(dir.filePath("config/qarn"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QString reason;
    EXPECT_FALSE(INI::WriteIniString("QARN", "Title", "X", &reason));
    EXPECT_TRUE(reason.contains(systemText(EACCES))) << reason.toStdString();
    EXPECT_EQ(bytes(), "[QARN]\r\nURL=http://keep\r\n");
    EXPECT_EQ(INI::ReadIniString("QARN", "TITLE", "QARN"), "QARN");
    EXPECT_EQ(INI::UnreadableReason(), std::nullopt) << "readable, only not writable";
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile::setPermissions(dir.filePath("config/qarn"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_CONFIG_HOME", configBefore);
}

TEST_F(IniTest, ProgramFolderDecidesBetweenFileBesideAndUsersFolder)
{
    // Root writes into read-only folders: there the case runs again as nobody.
    if (::geteuid() == 0) {
        runAsNobody("IniTest.ProgramFolderDecidesBetweenFileBesideAndUsersFolder");
        return;
    }
    const QByteArray configBefore = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath("config")));
    // The program in a folder of its own, beside the user's configuration folder.
    const QString program = dir.filePath("program");
    ASSERT_TRUE(QDir().mkpath(program));
    AppPath::setForTesting(program);
    const QString beside = program + "/QARN.ini";
    const QString userFile = dir.filePath("config/qarn/QARN.ini");
    const auto writable = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    const struct {
        const char* what;
        bool programFolderWritable;
    } cases[] = {{"portable copy", true}, {"installed program", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestSupport::writeFile(beside, "[QARN]\r\nURL=http://beside/Admin/Login.aspx\r\n");
        QFile::remove(userFile);
        QFile::setPermissions(program, c.programFolderWritable ? writable : QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        const QString used = c.programFolderWritable ? beside : userFile;

        EXPECT_EQ(INI::IniFilePath("QARN"), used);
        EXPECT_EQ(INI::ReadIniString("QARN", "URL", "about:x"),
                  c.programFolderWritable ? "http://beside/Admin/Login.aspx" : "about:x");
        EXPECT_EQ(INI::ReadIniString("QARN", "TITLE", "QARN"), "QARN");
        EXPECT_TRUE(INI::WriteIniString("QARN", "Title", "演示公司"));
        EXPECT_EQ(INI::ReadIniString("QARN", "TITLE", "x"), "演示公司");
        if (c.programFolderWritable) {
            EXPECT_FALSE(QFile::exists(userFile));
        } else {
            // Created from the defaults in the user's folder; the file beside is left as it was.
            EXPECT_EQ(ProfileFile::readString(userFile, "QARN", "URL"), "about:x");
            EXPECT_EQ(ProfileFile::readString(userFile, "QARN", "TITLE"), "演示公司");
            EXPECT_EQ(TestSupport::readFile(beside), "[QARN]\r\nURL=http://beside/Admin/Login.aspx\r\n");
        }
    }
    QFile::setPermissions(program, writable);
    qputenv("XDG_CONFIG_HOME", configBefore);
}

TEST_F(IniTest, FullDiskKeepsTheFileAndSaysWhy)
{
    const QByteArray before = "[QARN]\r\nURL=http://keep\r\n";
    put(before);
    QString reason;
    bool written = true;
    withFullDisk([&] { written = INI::WriteIniString("QARN", "Title", "a title that does not fit", &reason); });
    EXPECT_FALSE(written);
    EXPECT_TRUE(reason.contains(systemText(EFBIG))) << reason.toStdString();
    EXPECT_EQ(bytes(), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"QARN.ini"}) << "no temporary file left";
}

TEST_F(IniTest, MissingFolderReadsDefaultsWithoutWriting)
{
    AppPath::setForTesting(dir.filePath("gone"));
    EXPECT_EQ(INI::ReadIniString("QARN", "TITLE", "QARN"), "QARN");
    EXPECT_EQ(INI::ReadIniInt("QARN", "AUTORUN", 0), 0);
    EXPECT_FALSE(QFile::exists(dir.filePath("gone/QARN.ini")));
}

TEST_F(IniTest, UnreadableFileIsNeverReplacedAndSaysWhy)
{
    // A folder where the file should be: reads give defaults, writes change nothing.
    ASSERT_TRUE(QDir(dir.path()).mkdir("QARN.ini"));
    const std::optional<QString> unreadable = INI::UnreadableReason();
    ASSERT_TRUE(unreadable);
    EXPECT_FALSE(unreadable->isEmpty());
    EXPECT_EQ(INI::ReadIniString("QARN", "URL", "about:x"), "about:x");
    QString reason;
    EXPECT_FALSE(INI::WriteIniString("QARN", "URL", "http://new", &reason));
    EXPECT_EQ(reason, *unreadable);
    EXPECT_TRUE(QFileInfo(file()).isDir());
}

TEST_F(IniTest, MissingOrReadableFileIsNoProblem)
{
    EXPECT_EQ(INI::UnreadableReason(), std::nullopt);
    put("[QARN]\r\n");
    EXPECT_EQ(INI::UnreadableReason(), std::nullopt);
}

TEST_F(IniTest, FileBesideTheExecutable)
{
    EXPECT_EQ(INI::IniFilePath("QARN"), dir.path() + "/QARN.ini");
}

}
