#include "regularfile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <ctime>
#include <utility>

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

// An open directory and a name in it: where the file to replace lies, held open so that
// nothing can be swapped in between the checks and the rename.
class Place
{
public:
    Place() = default;
    Place(int directory, QByteArray name, QString path)
        : m_directory(directory), m_name(std::move(name)), m_path(std::move(path))
    {
    }
    ~Place()
    {
        if (m_directory >= 0) {
            ::close(m_directory);
        }
    }
    Place(Place&& other) noexcept
        : m_directory(std::exchange(other.m_directory, -1)), m_name(std::move(other.m_name)),
          m_path(std::move(other.m_path))
    {
    }
    Place& operator=(Place&& other) noexcept
    {
        std::swap(m_directory, other.m_directory);
        std::swap(m_name, other.m_name);
        std::swap(m_path, other.m_path);
        return *this;
    }

    int directory() const { return m_directory; }
    const QByteArray& name() const { return m_name; }
    const QString& path() const { return m_path; }

private:
    int m_directory = -1;
    QByteArray m_name;
    QString m_path;
};

// The kernel's protection of shared directories (fs.protected_symlinks): in a sticky
// world-writable directory only links of the follower or of the directory's owner are followed.
bool MayFollow(const struct stat& link, const struct stat& directory)
{
    const bool shared = (directory.st_mode & S_ISVTX) && (directory.st_mode & S_IWOTH);
    return !shared || link.st_uid == ::geteuid() || link.st_uid == directory.st_uid;
}

QString ParentOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

QString NameIn(const QString& path)
{
    return path.mid(path.lastIndexOf(u'/') + 1);
}

// Follows `path`'s symbolic links one by one, as the kernel would for this process; the
// directories on the way are the kernel's to resolve.
std::optional<Place> OpenPlace(const QString& path, QString* problem)
{
    QString current = QFileInfo(path).absoluteFilePath();
    for (int depth = 0; depth < kMaxLinkDepth; ++depth) {
        const QString directoryPath = ParentOf(current);
        const QByteArray name = QFile::encodeName(NameIn(current));
        if (name.isEmpty() || name == "." || name == "..") {
            *problem = NotRegular(S_IFDIR);
            return std::nullopt;
        }
        Place place(::open(QFile::encodeName(directoryPath).constData(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC),
                    name, current);
        if (place.directory() < 0) {
            *problem = SystemError(errno);
            return std::nullopt;
        }
        struct stat entry {
        };
        if (::fstatat(place.directory(), name.constData(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
            const int error = errno;
            if (error == ENOENT && depth == 0) {
                return place; // a new file
            }
            *problem = error == ENOENT
                           ? QStringLiteral("a symbolic link to a file that does not exist")
                           : SystemError(error);
            return std::nullopt;
        }
        if (!S_ISLNK(entry.st_mode)) {
            return place;
        }
        struct stat directory {
        };
        if (::fstat(place.directory(), &directory) != 0) {
            *problem = SystemError(errno);
            return std::nullopt;
        }
        if (!MayFollow(entry, directory)) {
            *problem = QStringLiteral("a symbolic link of another user in a shared directory");
            return std::nullopt;
        }
        QByteArray target(PATH_MAX, '\0');
        const ssize_t length =
            ::readlinkat(place.directory(), name.constData(), target.data(), target.size());
        if (length < 0 || length >= target.size()) {
            *problem = SystemError(length < 0 ? errno : ENAMETOOLONG);
            return std::nullopt;
        }
        target.truncate(length);
        const QString next = QFile::decodeName(target);
        current = next.startsWith(u'/') ? next : directoryPath + u'/' + next;
    }
    *problem = SystemError(ELOOP);
    return std::nullopt;
}

// A store's new file is named after its target, so a later store can tell its own leftovers.
constexpr QByteArrayView kTemporaryMark = ".ebbmark-";
constexpr int kStaleTemporarySeconds = 60;

bool IsTemporaryOf(QByteArrayView entry, const QByteArray& name)
{
    if (!entry.startsWith(name) || !entry.sliced(name.size()).startsWith(kTemporaryMark)) {
        return false;
    }
    const QByteArrayView suffix = entry.sliced(name.size() + kTemporaryMark.size());
    return !suffix.isEmpty() && std::all_of(suffix.begin(), suffix.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z');
    });
}

// New files that a store killed outright (SIGKILL, a power cut) left beside its target: this
// user's own, older than a minute, so a store still running is never touched.
void RemoveStaleTemporaries(const Place& place)
{
    const int listed = ::dup(place.directory());
    DIR* directory = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!directory) {
        if (listed >= 0) {
            ::close(listed);
        }
        return;
    }
    const time_t before = ::time(nullptr) - kStaleTemporarySeconds;
    while (const dirent* entry = ::readdir(directory)) {
        struct stat info {
        };
        if (IsTemporaryOf(entry->d_name, place.name()) &&
            ::fstatat(place.directory(), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode) && info.st_uid == ::geteuid() && info.st_mtime < before) {
            ::unlinkat(place.directory(), entry->d_name, 0);
        }
    }
    ::closedir(directory);
}

// The files that guards name, in storage a signal handler may read.
struct GuardedFile {
    std::atomic<bool> used{false};
    int directory = AT_FDCWD;
    char name[PATH_MAX] = {};
};
constexpr std::array kTerminatingSignals{SIGTERM, SIGHUP, SIGINT};
std::array<GuardedFile, 4> g_guardedFiles;
std::array<struct sigaction, kTerminatingSignals.size()> g_savedActions;
int g_guards = 0;

void RemoveGuardedAndRaise(int signal)
{
    for (GuardedFile& file : g_guardedFiles) {
        if (file.used.load()) {
            ::unlinkat(file.directory, file.name, 0);
        }
    }
    for (std::size_t i = 0; i < kTerminatingSignals.size(); ++i) {
        if (kTerminatingSignals[i] == signal) {
            ::sigaction(signal, &g_savedActions[i], nullptr);
        }
    }
    ::raise(signal);
}

// A new file beside the target, made by this process alone; the permissions of a new file
// follow the process's umask, as any file it creates.
int CreateNewFileBeside(const Place& place, QByteArray* name)
{
    for (int attempt = 0; attempt < kNewNameAttempts; ++attempt) {
        *name = place.name() + kTemporaryMark.toByteArray() +
                QByteArray::number(QRandomGenerator::global()->generate(), 36);
        const int fd = ::openat(place.directory(), name->constData(),
                                O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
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

std::optional<QString> NotRegularFileProblem(const QString& path)
{
    struct stat info {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    return NotRegular(info.st_mode);
}

std::optional<QString> ResolveOutputPath(const QString& path, QString* problem)
{
    const std::optional<Place> place = OpenPlace(path, problem);
    if (!place) {
        return std::nullopt;
    }
    struct stat entry {
    };
    const bool exists =
        ::fstatat(place->directory(), place->name().constData(), &entry, AT_SYMLINK_NOFOLLOW) == 0;
    if (exists && !S_ISREG(entry.st_mode)) {
        *problem = NotRegular(entry.st_mode);
        return std::nullopt;
    }
    return place->path();
}

namespace
{

// Why the file at the place may not be replaced, if it may not: `old` is what stands there.
std::optional<QString> UnreplaceableProblem(const Place& place, bool* exists, struct stat* old)
{
    *exists = ::fstatat(place.directory(), place.name().constData(), old, AT_SYMLINK_NOFOLLOW) == 0;
    if (!*exists && errno != ENOENT) {
        return SystemError(errno);
    }
    if (*exists && !S_ISREG(old->st_mode)) {
        return NotRegular(old->st_mode);
    }
    if (*exists && (old->st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        return QStringLiteral("marked read-only");
    }
    return std::nullopt;
}

// The new file takes the owner, group and mode of the one it replaces, or says why not.
std::optional<QString> KeepOwnerAndMode(int fd, const struct stat& old)
{
    struct stat created {
    };
    if (::fstat(fd, &created) != 0) {
        return SystemError(errno);
    }
    // Owner first: changing it may clear the set-id bits that the mode then restores.
    if ((created.st_uid != old.st_uid || created.st_gid != old.st_gid) &&
        ::fchown(fd, old.st_uid, old.st_gid) != 0) {
        return QStringLiteral("cannot keep its owner and group (user %1, group %2): %3")
            .arg(old.st_uid)
            .arg(old.st_gid)
            .arg(SystemError(errno));
    }
    if (::fchmod(fd, old.st_mode & 07777) != 0) {
        return SystemError(errno);
    }
    return std::nullopt;
}

} // namespace

bool ReplaceRegularFile(const QString& path, QByteArrayView contents, QString* problem)
{
    if (path.isEmpty()) {
        *problem = QStringLiteral("no file name given");
        return false;
    }
    const std::optional<Place> place = OpenPlace(path, problem);
    if (!place) {
        return false;
    }
    const int directory = place->directory();
    bool exists = false;
    struct stat old {
    };
    if (const std::optional<QString> refused = UnreplaceableProblem(*place, &exists, &old)) {
        *problem = *refused;
        return false;
    }
    RemoveStaleTemporaries(*place);

    QByteArray newName;
    const int fd = CreateNewFileBeside(*place, &newName);
    if (fd < 0) {
        *problem = SystemError(errno);
        return false;
    }
    const RemovedOnTermination pending(directory, newName);
    const auto fail = [&](int error) {
        ::unlinkat(directory, newName.constData(), 0);
        *problem = SystemError(error);
        return false;
    };
    const auto failOpen = [&](QString why) {
        ::close(fd);
        ::unlinkat(directory, newName.constData(), 0);
        *problem = std::move(why);
        return false;
    };
    if (exists) {
        if (std::optional<QString> notKept = KeepOwnerAndMode(fd, old)) {
            return failOpen(std::move(*notKept));
        }
    }
    if (!WriteAll(fd, contents) || ::fsync(fd) != 0) {
        return failOpen(SystemError(errno));
    }
    // Some file systems report a failed write only when the file is closed.
    if (::close(fd) != 0) {
        return fail(errno);
    }
    // The name is replaced, never written through: a link put there since is replaced too.
    if (::renameat(directory, newName.constData(), directory, place->name().constData()) != 0) {
        return fail(errno);
    }
    if (::fsync(directory) != 0) {
        *problem = SystemError(errno);
        return false;
    }
    return true;
}

RemovedOnTermination::RemovedOnTermination(int directory, const QByteArray& name)
{
    for (std::size_t slot = 0; slot < g_guardedFiles.size(); ++slot) {
        GuardedFile& file = g_guardedFiles[slot];
        if (file.used.load() || name.size() >= qsizetype(sizeof file.name)) {
            continue;
        }
        file.directory = directory;
        std::memcpy(file.name, name.constData(), static_cast<std::size_t>(name.size()) + 1);
        file.used.store(true);
        m_slot = static_cast<int>(slot);
        break;
    }
    if (g_guards++ == 0) {
        struct sigaction action {
        };
        action.sa_handler = &RemoveGuardedAndRaise;
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < kTerminatingSignals.size(); ++i) {
            // A signal the process ignores (nohup) stays ignored.
            ::sigaction(kTerminatingSignals[i], nullptr, &g_savedActions[i]);
            if (g_savedActions[i].sa_handler != SIG_IGN) {
                ::sigaction(kTerminatingSignals[i], &action, nullptr);
            }
        }
    }
}

RemovedOnTermination::~RemovedOnTermination()
{
    if (m_slot >= 0) {
        g_guardedFiles[static_cast<std::size_t>(m_slot)].used.store(false);
    }
    if (--g_guards == 0) {
        for (std::size_t i = 0; i < kTerminatingSignals.size(); ++i) {
            ::sigaction(kTerminatingSignals[i], &g_savedActions[i], nullptr);
        }
    }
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
