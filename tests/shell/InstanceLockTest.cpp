#include "menus/ScopedEnv.h"
#include "platform/InstanceLock.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <csignal>
#include <functional>
#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

constexpr char Name[] = "qarn-test.lock";

int modeOf(const QString& path)
{
    struct stat st{};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// A private runtime folder and a temporary folder of the test's own.
class InstanceLockTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkdir("run"));
        ASSERT_TRUE(QDir(dir.path()).mkdir("tmp"));
        ASSERT_EQ(::chmod(QFile::encodeName(runtime()).constData(), 0700), 0);
        xdg.emplace("XDG_RUNTIME_DIR", QFile::encodeName(runtime()));
        tmp.emplace("TMPDIR", QFile::encodeName(dir.filePath("tmp")));
    }
    QString runtime() const { return dir.filePath("run"); }
    QString fallback() const { return dir.filePath("tmp/qarn-" + QString::number(::geteuid())); }
    QString lockFile() const { return runtime() + '/' + Name; }

    QTemporaryDir dir;
    std::optional<ScopedEnv> xdg;
    std::optional<ScopedEnv> tmp;
};

TEST_F(InstanceLockTest, RuntimeFolderIsOneNobodyElseCanEnter)
{
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::function<QString()> expected;
    };
    const auto mk = [&](const QString& path, int mode) {
        QDir().mkpath(path);
        ::chmod(QFile::encodeName(path).constData(), mode_t(mode));
    };
    const Case cases[] = {
        {"the session's folder", [] {}, [&] { return runtime(); }},
        {"no session folder", [] { qunsetenv("XDG_RUNTIME_DIR"); }, [&] { return fallback(); }},
        {"session folder others may write to",
         [&] { mk(dir.filePath("open"), 0777); qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.filePath("open"))); },
         [&] { return fallback(); }},
        {"session folder missing", [&] { qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.filePath("gone"))); },
         [&] { return fallback(); }},
        {"session folder is a link",
         [&] { QFile::link(runtime(), dir.filePath("link")); qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.filePath("link"))); },
         [&] { return fallback(); }},
        {"own fallback left open is closed", [&] { qunsetenv("XDG_RUNTIME_DIR"); mk(fallback(), 0755); },
         [&] { return fallback(); }},
        {"fallback planted as a link", [&] { qunsetenv("XDG_RUNTIME_DIR"); QFile::link(runtime(), fallback()); },
         [] { return QString(); }},
        {"fallback planted as a file", [&] { qunsetenv("XDG_RUNTIME_DIR"); TestSupport::writeFile(fallback(), "x"); },
         [] { return QString(); }},
    };
    for (const Case& c : cases) {
        QFile::remove(fallback());
        QDir(fallback()).removeRecursively();
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime()));
        c.arrange();
        const QString folder = InstanceLock::runtimeFolder();
        EXPECT_EQ(folder, c.expected()) << c.what;
        if (!folder.isEmpty()) {
            EXPECT_EQ(modeOf(folder) & 0077, 0) << c.what;
        }
        InstanceLock lock(Name);
        EXPECT_EQ(lock.tryLock(), folder.isEmpty() ? InstanceLock::State::Unavailable : InstanceLock::State::Acquired)
            << c.what;
    }
}

TEST_F(InstanceLockTest, WhateverAGoneOwnerLeftIsTakenOver)
{
    struct Case { const char* what; std::optional<QByteArray> content; };
    const Case cases[] = {
        {"no file", std::nullopt},
        {"empty file", QByteArray()},
        {"garbage", QByteArray("\xff\xfe\0garbage\n\n", 12)},
        {"a dead process's id", "999999999\nqarn\nsomehost\n"},
        {"a live process's id (the lock, not the number, counts)", "1\n"},
    };
    for (const Case& c : cases) {
        QFile::remove(lockFile());
        if (c.content)
            TestSupport::writeFile(lockFile(), *c.content);
        InstanceLock lock(Name);
        EXPECT_EQ(lock.tryLock(), InstanceLock::State::Acquired) << c.what;
        EXPECT_EQ(lock.path(), lockFile());
        EXPECT_EQ(TestSupport::readFile(lockFile()), QByteArray::number(qint64(::getpid())) + '\n') << c.what;
    }
}

TEST_F(InstanceLockTest, ALiveOwnerBlocksUntilItLetsGo)
{
    InstanceLock first(Name);
    ASSERT_EQ(first.tryLock(), InstanceLock::State::Acquired);
    InstanceLock second(Name);
    EXPECT_EQ(second.tryLock(), InstanceLock::State::HeldElsewhere);
    InstanceLock other("qarn-other.lock");
    EXPECT_EQ(other.tryLock(), InstanceLock::State::Acquired) << "another program's lock is another lock";

    first.unlock();
    EXPECT_FALSE(QFileInfo::exists(lockFile())) << "the file goes with the lock";
    EXPECT_EQ(second.tryLock(), InstanceLock::State::Acquired);
    {
        InstanceLock third(Name);
        EXPECT_EQ(third.tryLock(), InstanceLock::State::HeldElsewhere);
    }
    EXPECT_TRUE(QFileInfo::exists(lockFile())) << "a copy that did not get the lock leaves the file alone";
}

TEST_F(InstanceLockTest, AnotherProcessBlocksWhileItLivesAndNotAfterItIsKilled)
{
    const QByteArray path = QFile::encodeName(lockFile());
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only async-signal-safe calls in the child of a threaded process.
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT, 0600);
        if (fd >= 0 && ::flock(fd, LOCK_EX) == 0 && ::write(ready[1], "x", 1) == 1) {
            for (;;)
                ::pause();
        }
        ::_exit(1);
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);

    InstanceLock lock(Name);
    EXPECT_EQ(lock.tryLock(), InstanceLock::State::HeldElsewhere);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_TRUE(QFileInfo::exists(lockFile())) << "kill -9 leaves the file behind";
    EXPECT_EQ(lock.tryLock(), InstanceLock::State::Acquired);
}

}
