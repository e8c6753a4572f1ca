#pragma once

// The locks of a settings file: a store's, which names its holder, and a reader's, shared.

#include "platform/regularfile.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>

#include <optional>

// The store's lock: a lock file that names its holder, with native locks held on it for as
// long as the store runs. It counts as taken only once the native locks are held, so a
// reader's shared lock at the wrong moment makes a store wait and never leaves it unguarded.
class StoreLock
{
public:
    explicit StoreLock(QString path);
    ~StoreLock();
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

    // Waits up to 3 s for a live holder and for readers; `problem` says why not.
    bool Take(QString* problem);

private:
    // The native locks on the file this store made, then the holder's lines in it; false,
    // with the file closed, when it was taken for abandoned meanwhile or the wait ran out.
    bool Hold(int fd, const QByteArray& name, const QDeadlineTimer& deadline);

    QString m_path;
    int m_fd = -1;
    std::optional<RemovedOnTermination> m_removedOnTermination;
};

// A store holds a native lock on its lock file for as long as it runs; a reader takes it
// shared, so readers never wait for each other and a store in progress is waited for. A
// reader that gives up reads all the same: the file is only ever replaced whole.
class SharedLock
{
public:
    explicit SharedLock(const QString& lockPath);
    ~SharedLock();
    SharedLock(const SharedLock&) = delete;
    SharedLock& operator=(const SharedLock&) = delete;

private:
    int m_fd;
};
