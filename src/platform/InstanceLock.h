#pragma once

#include <QString>

// One running copy per user and name. The lock is a kernel lock (flock) on a file in
// the user's runtime folder, so it ends with its owner however the owner ends: a
// file left behind by a crash or kill -9, an empty or garbled one, is simply taken
// over; only a live owner blocks. The file itself is removed when the lock is let go.
class InstanceLock
{
public:
    enum class State {
        Unlocked,  // not tried yet, or let go
        Acquired,  // this object holds the lock
        HeldElsewhere, // a live owner holds it
        Unavailable,   // no private folder or file for it; nothing can be said
    };

    // `name` is a file name (no folder) within the runtime folder.
    explicit InstanceLock(QString name);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    State tryLock();
    void unlock();
    State state() const { return m_state; }
    QString path() const { return m_path; }
    // Why the last tryLock() gave Unavailable, in the system's words.
    QString error() const { return m_error; }

    // The user's private runtime folder: XDG_RUNTIME_DIR when it is a folder of this
    // user that nobody else may enter, otherwise "qarn-<uid>" in the temporary folder,
    // created private or made private when it is this user's own. Empty when neither
    // can be had (for instance when another user planted that name).
    static QString runtimeFolder();

private:
    QString m_name;
    QString m_path;
    QString m_error;
    int m_fd = -1;
    State m_state = State::Unlocked;
};
