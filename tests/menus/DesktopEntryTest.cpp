#include "platform/Autostart.h"
#include "platform/DesktopEntry.h"

#include "ExecLine.h"
#include "ScopedEnv.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Folder names that each need one of the format's rules.
const QStringList AwkwardPaths = {
    "/opt/qarn/qarn",
    "/opt/my apps/qarn",
    "/opt/公司 程序/qarn",
    "/opt/a\\b/qarn",
    "/opt/$HOME/qarn",
    "/opt/`id`/qarn",
    "/opt/say \"hi\"/qarn",
    "/opt/it's/qarn",
    "/opt/100%/qarn",
    "/opt/%f/qarn",
    "/opt/a;b&c|d/qarn",
    "/opt/(x) #1 *? <y> ~/qarn",
    "/opt/tab\there/qarn",
    "/opt/line\nbreak/qarn",
    "/opt/\\\\$`\"/qarn",
};

TEST(DesktopEntry, ArgumentsWithReservedCharactersAreQuotedAndEscaped)
{
    struct Case { QString argument, quoted; };
    const Case cases[] = {
        {"/opt/qarn/qarn", "/opt/qarn/qarn"},
        {"/opt/公司/qarn", "/opt/公司/qarn"},
        {"/opt/100%", "/opt/100%"},                 // percent signs are execValue's business
        {"/opt/a=b", "/opt/a=b"},
        {"/opt/my apps/qarn", "\"/opt/my apps/qarn\""},
        {"/opt/it's", "\"/opt/it's\""},             // reserved, but not escaped inside quotes
        {"~/qarn", "\"~/qarn\""},
        {"/opt/a\"b", "\"/opt/a\\\"b\""},
        {"/opt/$x", "\"/opt/\\$x\""},
        {"/opt/`x`", "\"/opt/\\`x\\`\""},
        {"/opt/a\\b", "\"/opt/a\\\\b\""},
        {"a;b", "\"a;b\""}, {"a&b", "\"a&b\""}, {"a|b", "\"a|b\""}, {"a*", "\"a*\""}, {"a?", "\"a?\""},
        {"a#", "\"a#\""}, {"(a)", "\"(a)\""}, {"<a>", "\"<a>\""}, {"a\tb", "\"a\tb\""}, {"a\nb", "\"a\nb\""},
        {"", "\"\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DesktopEntry::quoteArgument(c.argument), c.quoted) << c.argument.toStdString();
}

TEST(DesktopEntry, ExecValueAppliesStringEscapesAfterQuoting)
{
    struct Case { QString program, stored; };
    const Case cases[] = {
        {"/opt/qarn/qarn", "/opt/qarn/qarn"},
        {"/opt/my apps/qarn", "\"/opt/my apps/qarn\""},
        {"/opt/a\\b/qarn", "\"/opt/a\\\\\\\\b/qarn\""}, // a literal backslash takes four
        {"/opt/$x/qarn", "\"/opt/\\\\$x/qarn\""},       // a literal dollar takes \\$
        {"/opt/say \"hi\"", "\"/opt/say \\\\\"hi\\\\\"\""},
        {"/opt/100%/qarn", "/opt/100%%/qarn"},
        {"/opt/a\nb", "\"/opt/a\\nb\""},
        {"/opt/a\tb", "\"/opt/a\\tb\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DesktopEntry::execValue({c.program}), c.stored) << c.program.toStdString();
}

TEST(DesktopEntry, ExecLineOfEveryAwkwardPathReadsBackToThatPath)
{
    for (const QString& path : AwkwardPaths) {
        const std::optional<QString> exec = ExecLine::value(DesktopEntry::autostartEntry("QARN", path), "Exec");
        ASSERT_TRUE(exec) << path.toStdString();
        EXPECT_EQ(ExecLine::parse(*exec), QStringList{path}) << exec->toStdString();
    }
}

TEST(DesktopEntry, AutostartEntryIsAPlainApplicationEntry)
{
    EXPECT_EQ(DesktopEntry::autostartEntry("QARN", "/opt/my apps/qarn"),
              "[Desktop Entry]\nType=Application\nName=QARN\nExec=\"/opt/my apps/qarn\"\nTerminal=false\n");
}

// The real launcher: GLib's, through "gio launch", starts a script in an awkward
// folder via the written entry, without a shell in between.
TEST(DesktopEntry, GioLaunchesTheProgramThroughTheWrittenEntry)
{
    const QString gio = QStandardPaths::findExecutable("gio");
    if (gio.isEmpty())
        GTEST_SKIP() << "gio (libglib2.0-bin) is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ScopedEnv config("XDG_CONFIG_HOME", dir.filePath("config").toUtf8());
    // No "%": GLib looks for the program before it undoes "%%", so it refuses
    // such an entry even though the format allows it.
    const QString folder = dir.filePath("公司 程序 $HOME `id` \\ \"q\" 'a' (1);&|#~*?<>");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString program = folder + "/qarn";
    const QString marker = dir.filePath("started");
    TestSupport::writeFile(program, "#!/bin/sh\nprintf '%s' \"$0\" > \"$QARN_MARKER\"\n");
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    ASSERT_TRUE(Autostart::enable("QARN", program));
    QProcess launch;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QARN_MARKER", marker);
    launch.setProcessEnvironment(env);
    launch.start(gio, {"launch", Autostart::entryPath("QARN")});
    ASSERT_TRUE(launch.waitForFinished(10000));
    EXPECT_EQ(launch.exitCode(), 0) << launch.readAllStandardError().toStdString();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !TestSupport::readFile(marker).isEmpty(); }));
    EXPECT_EQ(QString::fromUtf8(TestSupport::readFile(marker)), program);
}

}
