#include "profile.h"

#include "regularfile.h"
#include "utf8.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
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

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace
{

// The old system read a value into a buffer of 260 characters.
constexpr qsizetype kMaxValueCharacters = 259;
// Far above any real profile; a larger file is not taken into memory.
constexpr qint64 kMaxFileBytes = 1 << 20;
constexpr int kLockWaitMs = 3000;
// A reader that waits no longer still reads a whole file, maybe the one before a store.
constexpr int kReaderWaitMs = 1000;
constexpr int kLockPollMs = 5;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

bool IsLineBreak(char c)
{
    return c == '\n' || c == '\r';
}

QByteArrayView Trimmed(QByteArrayView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsBlank(text[begin])) {
        ++begin;
    }
    while (end > begin && IsBlank(text[end - 1])) {
        --end;
    }
    return text.sliced(begin, end - begin);
}

bool IsQuote(char c)
{
    return c == '"' || c == '\'';
}

bool IsQuoted(QByteArrayView text)
{
    return text.size() >= 2 && IsQuote(text.front()) && text.front() == text.back();
}

QByteArrayView Unquoted(QByteArrayView value)
{
    return IsQuoted(value) ? value.sliced(1, value.size() - 2) : value;
}

// The first `maxCharacters` characters, never cutting a character in two; a byte that is not
// UTF-8 counts as one character.
QByteArrayView LeadingCharacters(QByteArrayView text, qsizetype maxCharacters)
{
    const std::string_view bytes(text.data(), std::size_t(text.size()));
    std::size_t pos = 0;
    for (qsizetype count = 0; count < maxCharacters && pos < bytes.size(); ++count) {
        pos += std::max<std::size_t>(1, Utf8SequenceLength(bytes, pos));
    }
    return text.first(qsizetype(pos));
}

bool IsAscii(QByteArrayView text)
{
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// A section or key name as it is looked for, compared with the names in the file.
class CNameMatcher
{
public:
    explicit CNameMatcher(QByteArrayView name)
        : m_name(name), m_bAscii(IsAscii(name)), m_bUtf8(name.isValidUtf8()),
          m_folded(m_bUtf8 ? QString::fromUtf8(name).toCaseFolded() : QString())
    {
    }

    bool Matches(QByteArrayView candidate) const
    {
        if (m_bAscii && IsAscii(candidate)) {
            return candidate.compare(m_name, Qt::CaseInsensitive) == 0;
        }
        // Names that are not UTF-8 have no letter case to ignore.
        if (!m_bUtf8 || !candidate.isValidUtf8()) {
            return candidate == m_name;
        }
        return QString::fromUtf8(candidate).toCaseFolded() == m_folded;
    }

private:
    QByteArrayView m_name;
    bool m_bAscii;
    bool m_bUtf8;
    QString m_folded;
};

// One line of the file: its text without the line break, and where the next line starts.
struct SLine {
    qsizetype begin = 0;
    qsizetype textEnd = 0;
    qsizetype end = 0;
};

enum class LineKind { Other, Comment, Section, Entry };

struct SParsedLine {
    LineKind kind = LineKind::Other;
    QByteArrayView name;  // section or key name, trimmed
    QByteArrayView value; // an entry's value as written, trimmed
    qsizetype valueBegin = 0;
};

SParsedLine ParseLine(QByteArrayView text)
{
    const QByteArrayView trimmed = Trimmed(text);
    if (trimmed.empty()) {
        return {};
    }
    if (trimmed.front() == ';') {
        return {LineKind::Comment, {}, {}, 0};
    }
    if (trimmed.front() == '[') {
        const qsizetype close = trimmed.lastIndexOf(']');
        if (close > 0) {
            return {LineKind::Section, Trimmed(trimmed.sliced(1, close - 1)), {}, 0};
        }
    }
    const qsizetype equals = text.indexOf('=');
    if (equals < 0) {
        return {};
    }
    qsizetype valueBegin = equals + 1;
    while (valueBegin < text.size() && IsBlank(text[valueBegin])) {
        ++valueBegin;
    }
    return {LineKind::Entry, Trimmed(text.first(equals)), Trimmed(text.sliced(valueBegin)),
            valueBegin};
}

// Lines end at LF, CR LF or a CR alone, whichever the file uses, even mixed.
std::vector<SLine> SplitLines(QByteArrayView data)
{
    std::vector<SLine> lines;
    // Editors on other systems may start a UTF-8 file with a byte order mark; it is no text.
    qsizetype begin = data.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (begin < data.size()) {
        SLine line;
        line.begin = begin;
        qsizetype pos = begin;
        while (pos < data.size() && !IsLineBreak(data[pos])) {
            ++pos;
        }
        line.textEnd = pos;
        if (pos < data.size()) {
            const bool crlf = data[pos] == '\r' && pos + 1 < data.size() && data[pos + 1] == '\n';
            pos += crlf ? 2 : 1;
        }
        line.end = pos;
        lines.push_back(line);
        begin = line.end;
    }
    return lines;
}

// The file's own line break: the one most of its lines end with (the first of them on a tie),
// so that stray bytes of another kind do not decide; LF for a file without any.
QByteArray LineBreakOf(QByteArrayView data)
{
    const std::array<QByteArrayView, 3> kinds = {"\n", "\r\n", "\r"};
    std::array<qsizetype, 3> counts{};
    std::array<qsizetype, 3> firstSeen{};
    firstSeen.fill(data.size());
    for (const SLine& line : SplitLines(data)) {
        const QByteArrayView lineBreak = data.sliced(line.textEnd, line.end - line.textEnd);
        for (size_t kind = 0; kind < kinds.size(); ++kind) {
            if (lineBreak == kinds[kind]) {
                ++counts[kind];
                firstSeen[kind] = std::min(firstSeen[kind], line.textEnd);
            }
        }
    }
    size_t best = 0;
    for (size_t kind = 1; kind < kinds.size(); ++kind) {
        if (counts[kind] > counts[best] ||
            (counts[kind] == counts[best] && firstSeen[kind] < firstSeen[best])) {
            best = kind;
        }
    }
    return kinds[best].toByteArray();
}

std::vector<QByteArrayView> LineTexts(QByteArrayView data)
{
    std::vector<QByteArrayView> texts;
    for (const SLine& line : SplitLines(data)) {
        texts.push_back(data.sliced(line.begin, line.textEnd - line.begin));
    }
    return texts;
}

// Where a key stands in the file, or where it would go.
struct SKeyPlace {
    std::optional<size_t> sectionLine; // the header of the section's first copy
    std::optional<size_t> keyLine;     // the first entry with the key
    size_t lastEntryLine = 0;          // the section's last entry, or its header
    SParsedLine entry;
};

SKeyPlace FindKey(const std::vector<QByteArrayView>& texts, QByteArrayView section,
                  QByteArrayView key)
{
    const CNameMatcher sectionMatcher(section);
    const CNameMatcher keyMatcher(key);
    SKeyPlace place;
    for (size_t i = 0; i < texts.size(); ++i) {
        const SParsedLine parsed = ParseLine(texts[i]);
        if (parsed.kind == LineKind::Section) {
            if (place.sectionLine) {
                break; // only the first copy of a section counts
            }
            if (sectionMatcher.Matches(parsed.name)) {
                place.sectionLine = place.lastEntryLine = i;
            }
        } else if (parsed.kind == LineKind::Entry && place.sectionLine) {
            place.lastEntryLine = i;
            if (!place.keyLine && keyMatcher.Matches(parsed.name)) {
                place.keyLine = i;
                place.entry = parsed;
            }
        }
    }
    return place;
}

std::optional<QByteArray> ValueIn(QByteArrayView data, std::string_view section,
                                  std::string_view key)
{
    const SKeyPlace place = FindKey(LineTexts(data), section, key);
    if (!place.keyLine) {
        return std::nullopt;
    }
    return LeadingCharacters(Unquoted(place.entry.value), kMaxValueCharacters).toByteArray();
}

// The file as the profile rules can read it, or why it cannot be: besides what every file
// read refuses, a text in UTF-16, whose lines these rules would not find.
RegularFileRead ReadProfileFile(const QString& path)
{
    RegularFileRead read = ReadRegularFile(path, kMaxFileBytes);
    if (read.status == RegularFileRead::Status::Read &&
        (read.data.startsWith("\xFF\xFE") || read.data.startsWith("\xFE\xFF"))) {
        return {RegularFileRead::Status::Refused,
                {},
                QStringLiteral("written in UTF-16 (it starts with a UTF-16 byte order mark)")};
    }
    return read;
}

// A name the reader would find again exactly as given.
bool IsStorableName(QByteArrayView name)
{
    return IsOneLine(std::string_view(name.data(), static_cast<size_t>(name.size()))) &&
           Trimmed(name).size() == name.size();
}

bool IsStorableKey(QByteArrayView key)
{
    return !key.empty() && IsStorableName(key) && !key.contains('=') && key.front() != ';' &&
           key.front() != '[';
}

// The value as it must be written to be read back unchanged: quoted when the reader would
// otherwise trim its blanks or take off its quotes.
QByteArray EncodeValue(QByteArrayView value)
{
    const bool needsQuotes =
        !value.empty() && (IsBlank(value.front()) || IsBlank(value.back()) || IsQuoted(value));
    if (!needsQuotes) {
        return value.toByteArray();
    }
    return '"' + value.toByteArray() + '"';
}

// A file while a store changes it: line by line, so that no change can join two lines.
struct SEditedLine {
    QByteArray text;
    QByteArray lineBreak;
    bool written = false; // its line break is the store's own
    bool removed = false;
};

struct SEditedFile {
    QByteArray byteOrderMark;
    std::vector<SEditedLine> lines;
    QByteArray newline; // the file's own line break, for every line the store writes
};

SEditedFile EditedFile(const QByteArray& data)
{
    SEditedFile file;
    const std::vector<SLine> lines = SplitLines(data);
    file.byteOrderMark = data.first(lines.empty() ? data.size() : lines.front().begin);
    for (const SLine& line : lines) {
        file.lines.push_back({data.sliced(line.begin, line.textEnd - line.begin),
                              data.sliced(line.textEnd, line.end - line.textEnd)});
    }
    file.newline = LineBreakOf(data);
    return file;
}

// Removed lines read as blank ones.
std::vector<QByteArrayView> LineTexts(const SEditedFile& file)
{
    std::vector<QByteArrayView> texts;
    for (const SEditedLine& line : file.lines) {
        texts.push_back(line.removed ? QByteArrayView() : QByteArrayView(line.text));
    }
    return texts;
}

// The file's bytes again. A CR alone before an LF would read as one line break and lose a
// line, so there a line the store wrote ends with CR LF instead, and a removed line stays, empty,
// as CR LF: CR LF joins neither with a CR alone before it nor with an LF after it.
QByteArray Joined(const SEditedFile& file)
{
    // Whether the next line that is kept is an empty one ending with LF.
    const auto nextStartsWithLineFeed = [&](size_t i) {
        while (++i < file.lines.size() && file.lines[i].removed) {
        }
        return i < file.lines.size() && file.lines[i].text.isEmpty() &&
               file.lines[i].lineBreak.startsWith('\n');
    };
    QByteArray result = file.byteOrderMark;
    for (size_t i = 0; i < file.lines.size(); ++i) {
        const SEditedLine& line = file.lines[i];
        const bool wouldJoin =
            nextStartsWithLineFeed(i) &&
            (line.removed ? result.endsWith('\r') : line.written && line.lineBreak == "\r");
        if (line.removed) {
            result.append(wouldJoin ? "\r\n" : "");
            continue;
        }
        result.append(line.text);
        result.append(wouldJoin ? QByteArray("\r\n") : line.lineBreak);
    }
    return result;
}

void StoreKey(SEditedFile& file, QByteArrayView section, QByteArrayView key, QByteArrayView value)
{
    const SKeyPlace place = FindKey(LineTexts(file), section, key);
    const QByteArray encoded = EncodeValue(value);

    if (place.keyLine) {
        // A line that already reads as the value keeps its own spelling.
        if (Unquoted(place.entry.value) == value) {
            return;
        }
        SEditedLine& line = file.lines[*place.keyLine];
        line.text = line.text.first(place.entry.valueBegin) + encoded;
        if (!line.lineBreak.isEmpty()) {
            line.lineBreak = file.newline;
        }
        line.written = true;
        return;
    }

    const auto endLastLine = [&](SEditedLine& line) {
        if (line.lineBreak.isEmpty()) {
            line.lineBreak = file.newline;
            line.written = true;
        }
    };
    const SEditedLine entryLine{key.toByteArray() + '=' + encoded, file.newline, true};
    if (place.sectionLine) {
        endLastLine(file.lines[place.lastEntryLine]);
        file.lines.insert(file.lines.begin() + std::ptrdiff_t(place.lastEntryLine) + 1, entryLine);
        return;
    }

    const auto lastKept = std::find_if(file.lines.rbegin(), file.lines.rend(),
                                       [](const SEditedLine& line) { return !line.removed; });
    if (lastKept != file.lines.rend()) {
        endLastLine(*lastKept);
    }
    file.lines.push_back({'[' + section.toByteArray() + ']', file.newline, true});
    file.lines.push_back(entryLine);
}

void RemoveKey(SEditedFile& file, QByteArrayView section, QByteArrayView key)
{
    // Duplicates go too: the first copy left behind would be read in the removed key's place.
    for (;;) {
        const SKeyPlace place = FindKey(LineTexts(file), section, key);
        if (!place.keyLine) {
            return;
        }
        file.lines[*place.keyLine].removed = true;
    }
}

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

// The store's lock: a lock file that names its holder, with native locks held on it for as
// long as the store runs. It counts as taken only once the native locks are held, so a
// reader's shared lock at the wrong moment makes a store wait and never leaves it unguarded.
class CStoreLock
{
public:
    explicit CStoreLock(QString path) : m_path(std::move(path)) {}
    ~CStoreLock()
    {
        m_removedOnTermination.reset();
        if (m_fd >= 0) {
            // Removed while still held, so nobody takes a newer holder's file for this one.
            ::unlink(QFile::encodeName(m_path).constData());
            ::close(m_fd);
        }
    }
    CStoreLock(const CStoreLock&) = delete;
    CStoreLock& operator=(const CStoreLock&) = delete;

    // Waits up to kLockWaitMs for a live holder and for readers; `problem` says why not.
    bool Take(QString* problem)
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

private:
    // The native locks on the file this store made, then the holder's lines in it; false,
    // with the file closed, when it was taken for abandoned meanwhile or the wait ran out.
    bool Hold(int fd, const QByteArray& name, const QDeadlineTimer& deadline)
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

    QString m_path;
    int m_fd = -1;
    std::optional<RemovedOnTermination> m_removedOnTermination;
};

// A store holds a native lock on its lock file for as long as it runs; a reader takes it
// shared, so readers never wait for each other and a store in progress is waited for. A
// reader that gives up reads all the same: the file is only ever replaced whole.
class CSharedLock
{
public:
    explicit CSharedLock(const QString& lockPath)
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
    ~CSharedLock()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    CSharedLock(const CSharedLock&) = delete;
    CSharedLock& operator=(const CSharedLock&) = delete;

private:
    int m_fd;
};

// A settings file's folder that is missing (a fresh account has no ~/.config) is made, each
// missing level private to this user as the base-directory rules ask. An existing one is left
// as it is, whatever it is: following the path tells what it is.
bool CreateMissingFolder(const QString& folder, QString* problem)
{
    const QString cleaned = QDir::cleanPath(folder);
    struct stat info {
    };
    if (::stat(QFile::encodeName(cleaned).constData(), &info) == 0 || errno != ENOENT) {
        return true;
    }
    const QString parent = QFileInfo(cleaned).absolutePath();
    if (parent != cleaned && !CreateMissingFolder(parent, problem)) {
        return false;
    }
    if (::mkdir(QFile::encodeName(cleaned).constData(), 0700) != 0 && errno != EEXIST) {
        const int error = errno;
        *problem = QStringLiteral("cannot create the folder %1: %2")
                       .arg(cleaned, QString::fromLocal8Bit(std::strerror(error)));
        return false;
    }
    return true;
}

QString ExecutableBaseName()
{
    const QString executable = QCoreApplication::instance()
                                   ? QCoreApplication::applicationFilePath()
                                   : QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    const QString name = QFileInfo(executable).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.left(dot) : name;
}

} // namespace

std::string CProfile::CSnapshot::GetProfileString(std::string_view section, std::string_view key,
                                                  std::string_view fallback) const
{
    const std::optional<QByteArray> value = ValueIn(m_data, section, key);
    if (!value) {
        return std::string(fallback);
    }
    return value->toStdString();
}

int CProfile::CSnapshot::GetProfileInt(std::string_view section, std::string_view key,
                                       int fallback) const
{
    const std::optional<QByteArray> value = ValueIn(m_data, section, key);
    if (!value) {
        return fallback;
    }
    qsizetype pos = 0;
    bool negative = false;
    if (pos < value->size() && (value->at(pos) == '+' || value->at(pos) == '-')) {
        negative = value->at(pos++) == '-';
    }
    long long magnitude = 0;
    for (; pos < value->size() && value->at(pos) >= '0' && value->at(pos) <= '9'; ++pos) {
        magnitude = std::min(magnitude * 10 + (value->at(pos) - '0'), 1LL + INT_MAX);
    }
    const long long number = negative ? -magnitude : magnitude;
    return static_cast<int>(std::clamp<long long>(number, INT_MIN, INT_MAX));
}

CProfile::CProfile(QString path) : m_path(std::move(path)) {}

CProfile::CSnapshot CProfile::Load(QString* problem) const
{
    CSnapshot snapshot;
    const std::optional<QString> real = ResolveSymbolicLinks(m_path);
    if (!real) {
        if (problem) {
            *problem = QString::fromLocal8Bit(std::strerror(ELOOP));
        }
        return snapshot;
    }
    // A device or pipe is refused before its lock file is even looked for.
    if (const std::optional<QString> notRegular = NotRegularFileProblem(*real)) {
        if (problem) {
            *problem = *notRegular;
        }
        return snapshot;
    }
    const CSharedLock lock(*real + QStringLiteral(".lock"));
    RegularFileRead read = ReadProfileFile(*real);
    if (read.status == RegularFileRead::Status::Read) {
        snapshot.m_data = std::move(read.data);
    } else if (problem) {
        *problem = read.problem;
    }
    return snapshot;
}

std::string CProfile::GetProfileString(std::string_view section, std::string_view key,
                                       std::string_view fallback) const
{
    return Load().GetProfileString(section, key, fallback);
}

int CProfile::GetProfileInt(std::string_view section, std::string_view key, int fallback) const
{
    return Load().GetProfileInt(section, key, fallback);
}

bool CProfile::WriteProfileString(std::string_view section, std::string_view key,
                                  std::string_view value)
{
    const ProfileEntry entry{key, value};
    return WriteProfileEntries(section, {&entry, 1});
}

bool CProfile::WriteProfileEntries(std::string_view section, std::span<const ProfileEntry> entries)
{
    const auto fail = [this](QString problem) {
        m_error = std::move(problem);
        return false;
    };
    if (!IsStorableName(section)) {
        return fail(QStringLiteral("a section name that would not read back as given"));
    }
    for (const ProfileEntry& entry : entries) {
        if (!IsStorableKey(entry.key)) {
            return fail(QStringLiteral("a key name that would not read back as given"));
        }
        if (entry.value && !IsOneLine(*entry.value)) {
            return fail(QStringLiteral("a value holds a line break"));
        }
    }
    QString problem;
    if (!CreateMissingFolder(QFileInfo(m_path).absolutePath(), &problem)) {
        return fail(problem);
    }
    // What the path names is known before the lock is made beside it.
    const std::optional<QString> real = ResolveOutputPath(m_path, &problem);
    if (!real) {
        return fail(problem);
    }

    CStoreLock lock(*real + QStringLiteral(".lock"));
    if (!lock.Take(&problem)) {
        return fail(problem);
    }

    // Look again under the lock: the file may have changed since it was loaded.
    if (IsMarkedReadOnly(*real)) {
        return fail(QStringLiteral("marked read-only"));
    }
    RegularFileRead current = ReadProfileFile(*real);
    if (current.status == RegularFileRead::Status::Refused) {
        return fail(current.problem); // never replace a file that could not be read
    }
    // Each key changes as a store of its own would change it, in order; the file is then
    // replaced once, so a failure leaves none of them half-done.
    SEditedFile edited = EditedFile(current.data);
    for (const ProfileEntry& entry : entries) {
        if (entry.value) {
            StoreKey(edited, section, entry.key, *entry.value);
        } else {
            RemoveKey(edited, section, entry.key);
        }
    }
    const QByteArray stored = Joined(edited);
    // A new file always holds a stored key, so an unchanged text needs no replacement.
    if (stored == current.data) {
        return true;
    }
    if (!ReplaceRegularFile(*real, stored, &problem)) {
        return fail(problem);
    }
    return true;
}

bool CProfile::WriteProfileInt(std::string_view section, std::string_view key, int value)
{
    return WriteProfileString(section, key, QByteArray::number(value).toStdString());
}

bool IsOneLine(std::string_view text)
{
    return std::none_of(text.begin(), text.end(), IsLineBreak);
}

QString DefaultProfilePath()
{
    QString directory = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative directory is invalid and is ignored, as the base-directory rules say.
    if (directory.isEmpty() || QDir::isRelativePath(directory)) {
        directory = QDir::homePath() + QStringLiteral("/.config");
    }
    return directory + u'/' + ExecutableBaseName() + QStringLiteral(".INI");
}
