#include "profile.h"

#include "utf8.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QThread>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace
{

// The old system read a value into a buffer of 260 characters.
constexpr qsizetype kMaxValueCharacters = 259;
// A store normally holds the lock for milliseconds; a lock older than this is left over.
constexpr int kStaleLockMs = 10000;
constexpr int kLockWaitMs = 3000;
constexpr int kLockPollMs = 5;
// Deeper than this a chain of symbolic links is taken as a loop.
constexpr int kMaxLinkDepth = 40;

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
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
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
    for (qsizetype count = 0; count < maxCharacters && pos < bytes.size(); ++count)
        pos += std::max<std::size_t>(1, Utf8SequenceLength(bytes, pos));
    return text.first(qsizetype(pos));
}

bool IsAscii(QByteArrayView text)
{
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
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
        if (m_bAscii && IsAscii(candidate))
            return candidate.compare(m_name, Qt::CaseInsensitive) == 0;
        // Names that are not UTF-8 have no letter case to ignore.
        if (!m_bUtf8 || !candidate.isValidUtf8())
            return candidate == m_name;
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
    if (trimmed.empty())
        return {};
    if (trimmed.front() == ';')
        return {LineKind::Comment, {}, {}, 0};
    if (trimmed.front() == '[') {
        const qsizetype close = trimmed.lastIndexOf(']');
        if (close > 0)
            return {LineKind::Section, Trimmed(trimmed.sliced(1, close - 1)), {}, 0};
    }
    const qsizetype equals = text.indexOf('=');
    if (equals < 0)
        return {};
    qsizetype valueBegin = equals + 1;
    while (valueBegin < text.size() && IsBlank(text[valueBegin]))
        ++valueBegin;
    return {LineKind::Entry, Trimmed(text.first(equals)), Trimmed(text.sliced(valueBegin)),
            valueBegin};
}

std::vector<SLine> SplitLines(QByteArrayView data)
{
    std::vector<SLine> lines;
    // Editors on other systems may start a UTF-8 file with a byte order mark; it is no text.
    qsizetype begin = data.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (begin < data.size()) {
        const qsizetype newline = data.indexOf('\n', begin);
        SLine line;
        line.begin = begin;
        if (newline < 0) {
            line.textEnd = line.end = data.size();
        } else {
            line.end = newline + 1;
            line.textEnd = newline > begin && data[newline - 1] == '\r' ? newline - 1 : newline;
        }
        lines.push_back(line);
        begin = line.end;
    }
    return lines;
}

QByteArrayView LineText(QByteArrayView data, const SLine& line)
{
    return data.sliced(line.begin, line.textEnd - line.begin);
}

// Where a key stands in the file, or where it would go.
struct SKeyPlace {
    std::optional<size_t> sectionLine; // the header of the section's first copy
    std::optional<size_t> keyLine;     // the first entry with the key
    size_t lastEntryLine = 0;          // the section's last entry, or its header
    SParsedLine entry;
};

SKeyPlace FindKey(QByteArrayView data, const std::vector<SLine>& lines, QByteArrayView section,
                  QByteArrayView key)
{
    const CNameMatcher sectionMatcher(section);
    const CNameMatcher keyMatcher(key);
    SKeyPlace place;
    for (size_t i = 0; i < lines.size(); ++i) {
        const SParsedLine parsed = ParseLine(LineText(data, lines[i]));
        if (parsed.kind == LineKind::Section) {
            if (place.sectionLine)
                break; // only the first copy of a section counts
            if (sectionMatcher.Matches(parsed.name))
                place.sectionLine = place.lastEntryLine = i;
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

std::optional<QByteArray> ReadFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return data;
}

std::optional<QByteArray> ReadValue(const QString& path, std::string_view section,
                                    std::string_view key)
{
    const std::optional<QByteArray> data = ReadFile(path);
    if (!data)
        return std::nullopt;
    const std::vector<SLine> lines = SplitLines(*data);
    const SKeyPlace place = FindKey(*data, lines, section, key);
    if (!place.keyLine)
        return std::nullopt;
    return LeadingCharacters(Unquoted(place.entry.value), kMaxValueCharacters).toByteArray();
}

// A name the reader would find again exactly as given.
bool IsStorableName(QByteArrayView name)
{
    for (char c : name) {
        if (IsLineBreak(c))
            return false;
    }
    return Trimmed(name).size() == name.size();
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
    if (!needsQuotes)
        return value.toByteArray();
    return '"' + value.toByteArray() + '"';
}

QByteArray WithKeyStored(const QByteArray& data, QByteArrayView section, QByteArrayView key,
                         QByteArrayView value)
{
    const std::vector<SLine> lines = SplitLines(data);
    const QByteArray newline = !lines.empty() && lines.front().end - lines.front().textEnd == 2
                                   ? QByteArray("\r\n")
                                   : QByteArray("\n");
    const SKeyPlace place = FindKey(data, lines, section, key);
    const QByteArray encoded = EncodeValue(value);
    QByteArray result;
    result.reserve(data.size() + section.size() + key.size() + encoded.size() + 8);

    if (place.keyLine) {
        // A line that already reads as the value keeps its own spelling.
        if (Unquoted(place.entry.value) == value)
            return data;
        const SLine& line = lines[*place.keyLine];
        result.append(QByteArrayView(data).first(line.begin + place.entry.valueBegin));
        result.append(encoded);
        result.append(QByteArrayView(data).sliced(line.textEnd));
        return result;
    }

    const QByteArray entryLine = key.toByteArray() + '=' + encoded + newline;
    if (place.sectionLine) {
        const SLine& after = lines[place.lastEntryLine];
        result.append(QByteArrayView(data).first(after.end));
        if (after.textEnd == after.end)
            result.append(newline);
        result.append(entryLine);
        result.append(QByteArrayView(data).sliced(after.end));
        return result;
    }

    result.append(data);
    if (!data.isEmpty() && !data.endsWith('\n'))
        result.append(newline);
    result.append('[' + section.toByteArray() + ']' + newline);
    result.append(entryLine);
    return result;
}

QByteArray WithKeyRemoved(QByteArray data, QByteArrayView section, QByteArrayView key)
{
    // Duplicates go too: the first copy left behind would be read in the removed key's place.
    for (;;) {
        const std::vector<SLine> lines = SplitLines(data);
        const SKeyPlace place = FindKey(data, lines, section, key);
        if (!place.keyLine)
            return data;
        const SLine& line = lines[*place.keyLine];
        data.remove(line.begin, line.end - line.begin);
    }
}

// The file a store must replace: the end of a chain of symbolic links, which need not exist.
std::optional<QString> RealFilePath(const QString& path)
{
    QString real = QFileInfo(path).absoluteFilePath();
    for (int depth = 0; depth < kMaxLinkDepth; ++depth) {
        const QFileInfo info(real);
        if (!info.isSymLink())
            return real;
        real = info.symLinkTarget();
    }
    return std::nullopt;
}

bool Lock(QLockFile& lock)
{
    // QLockFile's own waiting starts at 100 ms; stores take far less.
    const QDeadlineTimer deadline(kLockWaitMs);
    while (!lock.tryLock(0)) {
        if (lock.error() != QLockFile::LockFailedError || deadline.hasExpired())
            return false;
        QThread::msleep(kLockPollMs);
    }
    return true;
}

// The old rule: a file marked read-only is not written, even by the administrator. The
// mode bits tell; the "User" permissions would say what this process may do.
bool IsMarkedReadOnly(const QFileInfo& info)
{
    constexpr QFileDevice::Permissions anyWrite =
        QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    return !(info.permissions() & anyWrite);
}

bool SyncDirectory(const QString& directory)
{
    const int fd = ::open(QFile::encodeName(directory).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// QSaveFile gives the new file the old one's permissions.
bool ReplaceFile(const QString& path, const QByteArray& contents)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(contents) != contents.size() || !file.flush() || ::fsync(file.handle()) != 0) {
        file.cancelWriting();
        return false;
    }
    return file.commit() && SyncDirectory(QFileInfo(path).absolutePath());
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

CProfile::CProfile(QString path) : m_path(std::move(path)) {}

std::string CProfile::GetProfileString(std::string_view section, std::string_view key,
                                       std::string_view fallback) const
{
    const std::optional<QByteArray> value = ReadValue(m_path, section, key);
    if (!value)
        return std::string(fallback);
    return value->toStdString();
}

int CProfile::GetProfileInt(std::string_view section, std::string_view key, int fallback) const
{
    const std::optional<QByteArray> value = ReadValue(m_path, section, key);
    if (!value)
        return fallback;
    qsizetype pos = 0;
    bool negative = false;
    if (pos < value->size() && (value->at(pos) == '+' || value->at(pos) == '-'))
        negative = value->at(pos++) == '-';
    long long magnitude = 0;
    for (; pos < value->size() && value->at(pos) >= '0' && value->at(pos) <= '9'; ++pos) {
        magnitude = std::min(magnitude * 10 + (value->at(pos) - '0'), 1LL + INT_MAX);
    }
    const long long number = negative ? -magnitude : magnitude;
    return static_cast<int>(std::clamp<long long>(number, INT_MIN, INT_MAX));
}

bool CProfile::WriteProfileString(std::string_view section, std::string_view key,
                                  std::string_view value)
{
    const ProfileEntry entry{key, value};
    return WriteProfileEntries(section, {&entry, 1});
}

bool CProfile::WriteProfileEntries(std::string_view section, std::span<const ProfileEntry> entries)
{
    if (!IsStorableName(section))
        return false;
    for (const ProfileEntry& entry : entries) {
        if (!IsStorableKey(entry.key))
            return false;
        if (entry.value && std::any_of(entry.value->begin(), entry.value->end(), IsLineBreak))
            return false;
    }
    const std::optional<QString> real = RealFilePath(m_path);
    if (!real)
        return false;
    if (!QDir().mkpath(QFileInfo(*real).absolutePath()))
        return false;

    QLockFile lock(*real + QStringLiteral(".lock"));
    lock.setStaleLockTime(kStaleLockMs);
    if (!Lock(lock))
        return false;

    // Look again under the lock: the file may have changed since it was loaded.
    const QFileInfo info(*real);
    QByteArray data;
    if (info.exists()) {
        if (IsMarkedReadOnly(info))
            return false;
        const std::optional<QByteArray> current = ReadFile(*real);
        if (!current)
            return false; // never replace a file that could not be read
        data = *current;
    }
    // Each key changes as a store of its own would change it, in order; the file is then
    // replaced once, so a failure leaves none of them half-done.
    QByteArray stored = data;
    for (const ProfileEntry& entry : entries) {
        stored = entry.value ? WithKeyStored(stored, section, entry.key, *entry.value)
                             : WithKeyRemoved(stored, section, entry.key);
    }
    // A new file always holds a stored key, so an unchanged text needs no replacement.
    if (stored == data)
        return true;
    return ReplaceFile(*real, stored);
}

bool CProfile::WriteProfileInt(std::string_view section, std::string_view key, int value)
{
    return WriteProfileString(section, key, QByteArray::number(value).toStdString());
}

QString DefaultProfilePath()
{
    QString directory = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative directory is invalid and is ignored, as the base-directory rules say.
    if (directory.isEmpty() || QDir::isRelativePath(directory))
        directory = QDir::homePath() + QStringLiteral("/.config");
    return directory + u'/' + ExecutableBaseName() + QStringLiteral(".INI");
}
