#include "platform/Autostart.h"

#include "ExecLine.h"
#include "ScopedEnv.h"
#include "support/FullDisk.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

#include <gtest/gtest.h>

namespace {

class AutostartTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QStringList entries() const
    {
        return QDir(Autostart::folder()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }
    std::optional<QStringList> execOfEntry() const
    {
        const std::optional<QString> exec = ExecLine::value(TestSupport::readFile(Autostart::entryPath("QARN")), "Exec");
        return exec ? ExecLine::parse(*exec) : std::nullopt;
    }

    QTemporaryDir dir;
};

TEST_F(AutostartTest, FolderFollowsXdgConfigHomeWhenAbsolute)
{
    struct Case { std::optional<QByteArray> config; QString folder; };
    const QString home = dir.filePath("home");
    const Case cases[] = {
        {"/srv/cfg", "/srv/cfg/autostart"},
        {"/srv/cfg/", "/srv/cfg/autostart"},
        {"", home + "/.config/autostart"},
        {"relative/cfg", home + "/.config/autostart"},
        {std::nullopt, home + "/.config/autostart"},
    };
    ScopedEnv homeEnv("HOME", home.toUtf8());
    for (const Case& c : cases) {
        ScopedEnv config("XDG_CONFIG_HOME", c.config);
        EXPECT_EQ(Autostart::folder(), c.folder) << (c.config ? c.config->constData() : "(unset)");
        EXPECT_EQ(Autostart::entryPath("QARN"), c.folder + "/QARN.desktop");
    }
}

TEST_F(AutostartTest, OnOffOnLeavesExactlyOneEntryStartingTheProgram)
{
    ScopedEnv config("XDG_CONFIG_HOME", dir.filePath("new/config").toUtf8()); // created on demand
    const QString program = dir.filePath("my apps/qarn");

    EXPECT_TRUE(Autostart::enable("QARN", program));
    EXPECT_EQ(entries(), QStringList{"QARN.desktop"});
    EXPECT_TRUE(Autostart::disable("QARN"));
    EXPECT_EQ(entries(), QStringList{});
    EXPECT_TRUE(Autostart::enable("QARN", program));
    EXPECT_TRUE(Autostart::enable("QARN", program)); // on twice: still one
    EXPECT_EQ(entries(), QStringList{"QARN.desktop"});
    EXPECT_EQ(execOfEntry(), QStringList{program});
    EXPECT_TRUE(Autostart::disable("QARN"));
    EXPECT_TRUE(Autostart::disable("QARN")); // off when already off
    EXPECT_EQ(entries(), QStringList{});
}

TEST_F(AutostartTest, EnableReplacesAnOldEntryAndLeavesOtherEntriesAlone)
{
    ScopedEnv config("XDG_CONFIG_HOME", dir.filePath("config").toUtf8());
    ASSERT_TRUE(QDir().mkpath(Autostart::folder()));
    TestSupport::writeFile(Autostart::entryPath("QARN"), "[Desktop Entry]\nExec=/old/place/qarn\n");
    TestSupport::writeFile(Autostart::entryPath("Other"), "[Desktop Entry]\nExec=other\n");

    EXPECT_TRUE(Autostart::enable("QARN", "/new/place/qarn"));
    EXPECT_EQ(execOfEntry(), QStringList{"/new/place/qarn"});
    EXPECT_EQ(entries(), (QStringList{"Other.desktop", "QARN.desktop"})); // no temporary left behind
    EXPECT_TRUE(Autostart::disable("QARN"));
    EXPECT_EQ(entries(), QStringList{"Other.desktop"});
}

TEST_F(AutostartTest, FullDiskFailsAndKeepsTheOldEntry)
{
    ScopedEnv config("XDG_CONFIG_HOME", dir.filePath("config").toUtf8());
    ASSERT_TRUE(QDir().mkpath(Autostart::folder()));
    const QByteArray old = "[Desktop Entry]\nExec=/old/place/qarn\n";
    TestSupport::writeFile(Autostart::entryPath("QARN"), old);

    bool enabled = true;
    withFullDisk([&] { enabled = Autostart::enable("QARN", "/new/place/qarn"); });

    EXPECT_FALSE(enabled);
    EXPECT_EQ(TestSupport::readFile(Autostart::entryPath("QARN")), old);
    EXPECT_EQ(entries(), QStringList{"QARN.desktop"}); // no temporary left behind
}

TEST_F(AutostartTest, UnusableFolderFailsQuietlyAndCreatesNothing)
{
    struct Case { const char* name; QString config; bool rootCanWrite; };
    const QString file = dir.filePath("a-file");
    TestSupport::writeFile(file, "not a folder");
    const QString withFileAutostart = dir.filePath("cfg-with-file");
    ASSERT_TRUE(QDir().mkpath(withFileAutostart));
    TestSupport::writeFile(withFileAutostart + "/autostart", "not a folder");
    const QString readOnly = dir.filePath("read-only");
    ASSERT_TRUE(QDir().mkpath(readOnly + "/autostart"));
    QFile::setPermissions(readOnly + "/autostart", QFile::ReadOwner | QFile::ExeOwner);
    const Case cases[] = {
        {"parent is a regular file", file + "/config", false},
        {"autostart is a regular file", withFileAutostart, false},
        {"read-only folder", readOnly, true}, // root writes anyway: checked for other users only
    };
    for (const Case& c : cases) {
        if (c.rootCanWrite && ::geteuid() == 0)
            continue;
        ScopedEnv config("XDG_CONFIG_HOME", c.config.toUtf8());
        EXPECT_FALSE(Autostart::enable("QARN", "/opt/qarn")) << c.name;
        EXPECT_FALSE(QFile::exists(Autostart::entryPath("QARN"))) << c.name;
        Autostart::disable("QARN");
    }
    EXPECT_EQ(TestSupport::readFile(file), "not a folder");
    EXPECT_EQ(TestSupport::readFile(withFileAutostart + "/autostart"), "not a folder");
    QFile::setPermissions(readOnly + "/autostart", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

}
