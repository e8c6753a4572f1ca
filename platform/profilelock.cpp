#include "platform/profilelock.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>
#include <QThread>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace
{

constexpr int kLockWaitMs = 3000;
// A reader that waits no longer still reads a whole file, maybe the one before a store.
constexpr int kReaderWaitMs = 1000;
constexpr int kLockPollMs = 5;

// A lock file is opened to be looked at; a FIFO there would hang the open.
bool IsRegularOrMissing(const QString& path)
{
    struct stat info {
    };
    return ::lstat(QFile::encodeName(path).constData(), &info) != 0 ? errno == ENOENT
                                                                    : S_ISREG(info.st_mode);
}

// Who holds a lock, in words, from what its lock file says.
QString LockHolder(const QString& lockPath)
{
    qint64 pid = 0;
    QString hostName;
    QString appName;
    if (!QLockFile(lockPath).getLockInfo(&pid, &hostName, &appName)) {
        return QStringLiteral("locked by another process");
    }
    QString holder = QStringLiteral("locked by process %1").arg(pid);
    if (!appName.isEmpty()) {
        holder += QStringLiteral(" (%1)").arg(appName);
    }
    if (!hostName.isEmpty() && hostName != QSysInfo::machineHostName()) {
        holder += QStringLiteral(" on %1").arg(hostName);
    }
    return holder;
}

// Whether the process a lock file names still runs here as the program it names. A lock
// file of another machine is taken as held.
bool HolderRuns(const QString& lockPath)
{
    qint64 pid = 0;
    QString hostName;
    QString appName;
    if (!QLockFile(lockPath).getLockInfo(&pid, &hostName, &appName) || pid <= 0) {
        return false;
    }
    if (!hostName.isEmpty() && hostName != QSysInfo::machineHostName()) {
        return true;
    }
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM) {
        return false;
    }
    const QString program =
        QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid))).fileName();
    return appName.isEmpty() || program.isEmpty() || program == appName;
}

// Both kinds of native lock, as every copy of the program takes them on its lock file.
bool TryNativeLock(int fd)
{
    struct flock record {
    };
    record.l_type = F_WRLCK;
    record.l_whence = SEEK_SET;
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fcntl(fd, F_SETLK, &record) == 0;
}

bool SameFile(int fd, const QByteArray& name)
{
    struct stat opened {
    };
    struct stat named {
    };
    return ::fstat(fd, &opened) == 0 && ::lstat(name.constData(), &named) == 0 &&
           named.st_ino == opened.st_ino && named.st_dev == opened.st_dev;
}

// A lock file whose holder is gone is removed. A holder has native locks on its file from
// before it names itself there, so a file nobody holds and that names no running holder is
// abandoned: its holder died, or is still making it and will find it gone.
void RemoveIfAbandoned(const QString& lockPath)
{
    const QByteArray name = QFile::encodeName(lockPath);
    const int fd = ::open(name.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return;
    }
    struct stat opened {
    };
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && TryNativeLock(fd) &&
        !HolderRuns(lockPath) && SameFile(fd, name)) {
        ::unlink(name.constData());
    }
    ::close(fd);
}

} // namespace

StoreLock::StoreLock(QString path) : m_path(std::move(path)) {}

StoreLock::~StoreLock()
{
    m_removedOnTermination.reset();
    if (m_fd >= 0) {
        // Removed while still held, so nobody takes a newer holder's file for this one.
        ::unlink(QFile::encodeName(m_path).constData());
        ::close(m_fd);
    }
}

bool StoreLock::Take(QString* problem)
{
    const QByteArray name = QFile::encodeName(m_path);
    const QDeadlineTimer deadline(kLockWaitMs);
    for (;;) {
        for (const QString& path : {m_path + QStringLiteral(".rmlock"), m_path}) {
            if (!IsRegularOrMissing(path)) {
                *problem = QStringLiteral("the lock file %1 is not a regular file").arg(path);
                return false;
            }
            RemoveIfAbandoned(path);
        }
        const int fd =
            ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0 && errno != EEXIST) {
            *problem = QStringLiteral("cannot create the lock file %1").arg(m_path);
            return false;
        }
        if (fd >= 0 && Hold(fd, name, deadline)) {
            return true;
        }
        if (deadline.hasExpired()) {
            *problem = LockHolder(m_path);
            return false;
        }
        QThread::msleep(kLockPollMs);
    }
}

bool StoreLock::Hold(int fd, const QByteArray& name, const QDeadlineTimer& deadline)
{
    while (!TryNativeLock(fd)) {
        if (deadline.hasExpired()) {
            ::unlink(name.constData());
            ::close(fd);
            return false;
        }
        QThread::msleep(kLockPollMs);
    }
    // The lines QLockFile writes, so that every copy can name the holder.
    const QByteArray holder = QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
                              QCoreApplication::applicationName().toUtf8() + '\n' +
                              QSysInfo::machineHostName().toUtf8() + '\n';
    if (!SameFile(fd, name) ||
        ::write(fd, holder.constData(), static_cast<size_t>(holder.size())) != holder.size()) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_removedOnTermination.emplace(AT_FDCWD, name);
    return true;
}

SharedLock::SharedLock(const QString& lockPath)
    : m_fd(::open(QFile::encodeName(lockPath).constData(),
                  O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW))
{
    struct stat info {
    };
    if (m_fd < 0 || ::fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        return;
    }
    const QDeadlineTimer deadline(kReaderWaitMs);
    while (::flock(m_fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK &&
           !deadline.hasExpired()) {
        QThread::msleep(kLockPollMs);
    }
}

SharedLock::~SharedLock()
{
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}
