#include "platform/profile.h"

#include "platform/profilelock.h"
#include "platform/profiletext.h"
#include "platform/regularfile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

using namespace profiletext;

namespace
{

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

} // namespace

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

    StoreLock lock(*real + QStringLiteral(".lock"));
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
