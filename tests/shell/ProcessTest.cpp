// The real client binary on the test desktop: single instance and the close box.
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Visible windows whose caption is exactly `name`. xdotool dies half-way with
// an X error when a window goes away during its walk; such a walk is redone.
QStringList visibleWindows(const QString& name)
{
    for (int attempt = 0; attempt < 50; ++attempt) {
        QProcess p;
        p.start("xdotool", {"search", "--onlyvisible", "--name", '^' + name + '$'});
        p.waitForFinished(10000);
        if (p.readAllStandardError().contains("X Error"))
            continue;
        const QString out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        return out.isEmpty() ? QStringList() : out.split('\n');
    }
    ADD_FAILURE() << "xdotool search kept failing";
    return {};
}

class ClientProcess : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        bin = dir.filePath("qarn");
        ASSERT_TRUE(QFile::copy(QARN_BIN, bin));
        env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", dir.filePath("home"));
        env.insert("XDG_CONFIG_HOME", dir.filePath("home/.config"));
        env.insert("XDG_DATA_HOME", dir.filePath("home/.local/share"));
        env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
        // The single-instance lock lives in the session's runtime folder: one per test.
        ASSERT_TRUE(QDir(dir.path()).mkdir("run"));
        ASSERT_TRUE(QFile::setPermissions(dir.filePath("run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        env.insert("XDG_RUNTIME_DIR", dir.filePath("run"));
    }
    void TearDown() override
    {
        for (QProcess* p : {&first, &second}) {
            p->kill();
            p->waitForFinished(5000);
        }
    }
    void start(QProcess& p)
    {
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(dir.path());
        p.start(bin, {});
        ASSERT_TRUE(p.waitForStarted());
    }

    QStringList lockFiles() const { return QDir(dir.filePath("run")).entryList({"qarn-*.lock"}, QDir::Files); }
    bool mainWindowShows() const
    {
        return TestSupport::waitUntil([] { return !visibleWindows("QARN").isEmpty(); }, std::chrono::seconds(20));
    }

    QTemporaryDir dir;
    QString bin;
    QProcessEnvironment env;
    QProcess first;
    QProcess second;
};

TEST_F(ClientProcess, SecondCopyShowsTheNoticeAndEndsTheFirstRunsOn)
{
    start(first);
    ASSERT_TRUE(TestSupport::waitUntil([] { return !visibleWindows("QARN").isEmpty(); }, std::chrono::seconds(20)));

    start(second);
    QStringList box;
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !(box = visibleWindows("QARN平台")).isEmpty(); }, std::chrono::seconds(20)));
    EXPECT_EQ(second.state(), QProcess::Running) << "the notice waits for the user";
    run("xdotool", {"windowactivate", "--sync", box.first()});
    run("xdotool", {"key", "--window", box.first(), "Return"});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_EQ(visibleWindows("QARN").size(), 1);
}

TEST_F(ClientProcess, CloseBoxHidesAndTheProgramLivesOn)
{
    start(first);
    ASSERT_TRUE(TestSupport::waitUntil([] { return !visibleWindows("QARN").isEmpty(); }, std::chrono::seconds(20)));
    run("wmctrl", {"-c", "QARN"});
    EXPECT_TRUE(TestSupport::waitUntil([] { return visibleWindows("QARN").isEmpty(); }));
    EXPECT_FALSE(first.waitForFinished(1000));
    EXPECT_EQ(first.state(), QProcess::Running);
}

TEST_F(ClientProcess, SigtermEndsTheRunAndRemovesTheLock)
{
    start(first);
    ASSERT_TRUE(mainWindowShows());
    EXPECT_EQ(lockFiles().size(), 1);
    first.terminate(); // SIGTERM
    ASSERT_TRUE(first.waitForFinished(10000));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_TRUE(lockFiles().isEmpty());
}

TEST_F(ClientProcess, ALockLeftBehindDoesNotStopTheNextStart)
{
    struct Case { const char* what; std::optional<QByteArray> content; };
    const Case cases[] = {
        {"as kill -9 left it", std::nullopt},
        {"emptied", QByteArray()},
        {"garbage", QByteArray("\x00\xff not a lock \n", 16)},
    };
    for (const Case& c : cases) {
        start(first);
        ASSERT_TRUE(mainWindowShows()) << c.what;
        first.kill(); // SIGKILL: nothing tidies up
        ASSERT_TRUE(first.waitForFinished(10000));
        const QStringList left = lockFiles();
        ASSERT_EQ(left.size(), 1) << c.what;
        if (c.content)
            TestSupport::writeFile(dir.filePath("run/" + left[0]), *c.content);
        ASSERT_TRUE(TestSupport::waitUntil([] { return visibleWindows("QARN").isEmpty(); })) << c.what;

        start(second);
        EXPECT_TRUE(mainWindowShows()) << c.what;
        EXPECT_TRUE(visibleWindows("QARN平台").isEmpty()) << c.what << ": no second-copy notice";
        second.kill();
        ASSERT_TRUE(second.waitForFinished(10000));
    }
}

}
