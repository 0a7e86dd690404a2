#include "platform/InstanceLock.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// A real folder (not a link) of this user that nobody else may write to or enter.
bool privateFolder(const QByteArray& path)
{
    struct stat st{};
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid()
        && (st.st_mode & 0077) == 0;
}

// The fallback folder: created private, or made private when it is this user's own.
bool makePrivateFolder(const QByteArray& path)
{
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st{};
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    if ((st.st_mode & 0077) != 0 && ::chmod(path.constData(), 0700) != 0)
        return false;
    return privateFolder(path);
}

}

InstanceLock::InstanceLock(QString name)
    : m_name(std::move(name))
{
}

InstanceLock::~InstanceLock()
{
    unlock();
}

QString InstanceLock::runtimeFolder()
{
    const QByteArray xdg = qgetenv("XDG_RUNTIME_DIR");
    if (!xdg.isEmpty() && privateFolder(xdg))
        return QFile::decodeName(xdg);
    const QString fallback = QDir::tempPath() + u"/qarn-" + QString::number(::geteuid());
    return makePrivateFolder(QFile::encodeName(fallback)) ? fallback : QString();
}

InstanceLock::State InstanceLock::tryLock()
{
    if (m_state == State::Acquired)
        return m_state;
    const QString folder = runtimeFolder();
    if (folder.isEmpty()) {
        m_error = QStringLiteral("no private runtime folder");
        return m_state = State::Unavailable;
    }
    m_path = folder + u'/' + m_name;
    const QByteArray path = QFile::encodeName(m_path);
    // The owner that lets go removes the file while still holding its lock; a lock
    // won on a file that has meanwhile been removed or replaced is worth nothing,
    // so it is tried again on the file now at the path.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            m_error = systemError(errno);
            return m_state = State::Unavailable;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK)
                return m_state = State::HeldElsewhere;
            m_error = systemError(error);
            return m_state = State::Unavailable;
        }
        struct stat held{}, now{};
        if (::fstat(fd, &held) == 0 && ::lstat(path.constData(), &now) == 0 && held.st_dev == now.st_dev
            && held.st_ino == now.st_ino) {
            // Whatever an earlier owner left in it goes; the process id helps a person looking.
            const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
            const bool noted = ::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.constData(), size_t(pid.size()), 0) == pid.size();
            Q_UNUSED(noted) // the lock does not depend on it
            m_fd = fd;
            m_error.clear();
            return m_state = State::Acquired;
        }
        ::close(fd);
    }
    m_error = QStringLiteral("the lock file keeps changing");
    return m_state = State::Unavailable;
}

void InstanceLock::unlock()
{
    if (m_fd < 0)
        return;
    // Removed first, unlocked after: a copy starting meanwhile finds no file or a new one.
    ::unlink(QFile::encodeName(m_path).constData());
    ::close(m_fd);
    m_fd = -1;
    m_state = State::Unlocked;
}
