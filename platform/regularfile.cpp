#include "regularfile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace
{

// Deeper than this a chain of symbolic links is taken as a loop.
constexpr int kMaxLinkDepth = 40;
constexpr int kNewNameAttempts = 100;

QString SystemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString NotRegular(mode_t mode)
{
    const char* kind = "of another kind";
    if (S_ISDIR(mode)) {
        kind = "a directory";
    } else if (S_ISFIFO(mode)) {
        kind = "a named pipe";
    } else if (S_ISCHR(mode)) {
        kind = "a character device";
    } else if (S_ISBLK(mode)) {
        kind = "a block device";
    } else if (S_ISSOCK(mode)) {
        kind = "a socket";
    }
    return QStringLiteral("not a regular file but %1").arg(QLatin1StringView(kind));
}

QString SizeText(qint64 bytes)
{
    constexpr qint64 kMiB = 1 << 20;
    return bytes % kMiB == 0 ? QStringLiteral("%1 MiB").arg(bytes / kMiB)
                             : QStringLiteral("%1 bytes").arg(bytes);
}

RegularFileRead Refused(QString problem)
{
    return {RegularFileRead::Status::Refused, {}, std::move(problem)};
}

// Why a file of this kind and size cannot be read, or nothing.
std::optional<QString> ReadProblem(const struct stat& info, qint64 maxBytes)
{
    if (!S_ISREG(info.st_mode)) {
        return NotRegular(info.st_mode);
    }
    if (info.st_size > maxBytes) {
        return QStringLiteral("larger than %1").arg(SizeText(maxBytes));
    }
    return std::nullopt;
}

bool WriteAll(int fd, QByteArrayView contents)
{
    qsizetype done = 0;
    while (done < contents.size()) {
        const ssize_t written =
            ::write(fd, contents.data() + done, static_cast<size_t>(contents.size() - done));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        done += written;
    }
    return true;
}

bool SyncDirectory(const QString& directory)
{
    const int fd =
        ::open(QFile::encodeName(directory).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// A new file beside `target`, made by this process alone; the permissions of a new file
// follow the process's umask, as any file it creates.
int CreateNewFileBeside(const QByteArray& target, QByteArray* name)
{
    for (int attempt = 0; attempt < kNewNameAttempts; ++attempt) {
        *name = target + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        const int fd =
            ::open(name->constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    errno = EEXIST;
    return -1;
}

} // namespace

RegularFileRead ReadRegularFile(const QString& path, qint64 maxBytes)
{
    const QByteArray name = QFile::encodeName(path);
    // Looked at before it is opened: opening a device or FIFO may block or act on it.
    struct stat info {
    };
    if (::stat(name.constData(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            return {};
        }
        return Refused(SystemError(errno));
    }
    if (const std::optional<QString> problem = ReadProblem(info, maxBytes)) {
        return Refused(*problem);
    }
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return errno == ENOENT ? RegularFileRead{} : Refused(SystemError(errno));
    }
    // It may have been replaced by something else since.
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        return Refused(SystemError(error));
    }
    if (const std::optional<QString> problem = ReadProblem(info, maxBytes)) {
        ::close(fd);
        return Refused(*problem);
    }
    RegularFileRead result{RegularFileRead::Status::Read, {}, {}};
    // One byte more than allowed tells a file that grew while it was read.
    result.data.resize(maxBytes + 1);
    qsizetype size = 0;
    while (size < result.data.size()) {
        const ssize_t got =
            ::read(fd, result.data.data() + size, static_cast<size_t>(result.data.size() - size));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            const int error = errno;
            ::close(fd);
            return Refused(SystemError(error));
        }
        if (got == 0) {
            break;
        }
        size += got;
    }
    ::close(fd);
    if (size > maxBytes) {
        return Refused(QStringLiteral("larger than %1").arg(SizeText(maxBytes)));
    }
    result.data.truncate(size);
    result.data.squeeze();
    return result;
}

std::optional<QString> ResolveSymbolicLinks(const QString& path)
{
    QString real = QFileInfo(path).absoluteFilePath();
    for (int depth = 0; depth < kMaxLinkDepth; ++depth) {
        const QFileInfo info(real);
        if (!info.isSymLink()) {
            return real;
        }
        real = info.symLinkTarget();
    }
    return std::nullopt;
}

bool IsMarkedReadOnly(const QString& path)
{
    struct stat status {
    };
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode) &&
           (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

bool ReplaceRegularFile(const QString& path, QByteArrayView contents, QString* problem)
{
    if (path.isEmpty()) {
        *problem = QStringLiteral("no file name given");
        return false;
    }
    const std::optional<QString> real = ResolveSymbolicLinks(path);
    if (!real) {
        *problem = SystemError(ELOOP);
        return false;
    }
    const QByteArray target = QFile::encodeName(*real);
    struct stat old {
    };
    const bool exists = ::lstat(target.constData(), &old) == 0;
    if (!exists && errno != ENOENT) {
        *problem = SystemError(errno);
        return false;
    }
    if (exists && !S_ISREG(old.st_mode)) {
        *problem = NotRegular(old.st_mode);
        return false;
    }
    if (exists && IsMarkedReadOnly(*real)) {
        *problem = QStringLiteral("marked read-only");
        return false;
    }

    QByteArray newName;
    const int fd = CreateNewFileBeside(target, &newName);
    if (fd < 0) {
        *problem = SystemError(errno);
        return false;
    }
    const auto fail = [&](QString why) {
        ::close(fd);
        ::unlink(newName.constData());
        *problem = std::move(why);
        return false;
    };
    if (exists) {
        struct stat created {
        };
        if (::fstat(fd, &created) != 0) {
            return fail(SystemError(errno));
        }
        // Owner first: changing it may clear the set-id bits that the mode then restores.
        if ((created.st_uid != old.st_uid || created.st_gid != old.st_gid) &&
            ::fchown(fd, old.st_uid, old.st_gid) != 0) {
            return fail(QStringLiteral("cannot keep its owner and group (user %1, group %2): %3")
                            .arg(old.st_uid)
                            .arg(old.st_gid)
                            .arg(SystemError(errno)));
        }
        if (::fchmod(fd, old.st_mode & 07777) != 0) {
            return fail(SystemError(errno));
        }
    }
    if (!WriteAll(fd, contents) || ::fsync(fd) != 0) {
        return fail(SystemError(errno));
    }
    // Some file systems report a failed write only when the file is closed.
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(newName.constData());
        *problem = SystemError(error);
        return false;
    }
    if (::rename(newName.constData(), target.constData()) != 0) {
        const int error = errno;
        ::unlink(newName.constData());
        *problem = SystemError(error);
        return false;
    }
    if (!SyncDirectory(QFileInfo(*real).absolutePath())) {
        *problem = SystemError(errno);
        return false;
    }
    return true;
}

void ReserveStandardDescriptors()
{
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) {
            continue;
        }
        const int reserved = ::open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
        if (reserved >= 0 && reserved != fd) {
            ::dup2(reserved, fd);
            ::close(reserved);
        }
    }
}
