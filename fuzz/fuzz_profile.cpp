// Any bytes as the settings file: load the reference from it, store a new one, read it back.
//
// Input: the file's bytes, the new reference being the one of the Set High Tide example
// (Harbour, 3/4/94, 5:07, AM). An input that starts with a NUL carries its own reference
// first: NUL place NUL date NUL time NUL AM/PM flag (a decimal number) NUL, then the file.
//
// Loading must leave the file as it was, and say why when it cannot use it (larger than 1 MiB,
// UTF-16); a store then writes nothing. Else a store succeeds unless a value holds a line
// break, and then writes nothing at all. After a store each key reads back as its value (cut
// to its first 259 characters), the followed station's key reads as missing, and every line of
// the old file that the store did not touch is still there, unchanged byte for byte and in
// order. The store touches only entry lines of its four keys (changed in place, or added with
// the section's header), removes entry lines of the station's key, and may end an unterminated
// last line with a line break; every line it writes ends with the file's own line break (LF,
// CR LF or CR, whichever most lines use), or with CR LF where that break would join another
// line's into one. A station line between a CR alone and an LF that starts the next line stays,
// empty, as CR LF: taking it out would join the two and lose a line. A second store follows
// over the first one's file, with the place grown well past the 259 characters a value reads as.

#include "app/core/storedreference.h"
#include "model/tideclock.h"
#include "platform/profile.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace
{

constexpr std::string_view kSection = "Ondavel";
constexpr std::array<std::string_view, 4> kKeys = {"Location", "Date", "Time", "AMPM"};
// An observed high tide ends the following of a station.
constexpr std::string_view kStationKey = "Station";
constexpr std::size_t kMaxValueCharacters = 259;
// A larger file is not read, and not written into.
constexpr qsizetype kMaxFileBytes = 1 << 20;
// Tells a missing key from any value the file can hold.
constexpr std::string_view kMissing = "\n(missing)";

std::unique_ptr<QTemporaryDir> workDir;
QString settingsPath;

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "fuzz_profile: %s\n", what);
    std::abort();
}

void check(bool condition, const char* what)
{
    if (!condition) {
        fail(what);
    }
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    check(file.open(QIODevice::ReadOnly), "the settings file cannot be read");
    return file.readAll();
}

// Lines with their line breaks (LF, CR LF or a CR alone); the last one may have none.
std::vector<QByteArray> splitLines(const QByteArray& data)
{
    std::vector<QByteArray> lines;
    qsizetype begin = 0;
    while (begin < data.size()) {
        qsizetype end = begin;
        while (end < data.size() && data[end] != '\n' && data[end] != '\r') {
            ++end;
        }
        if (end < data.size()) {
            end += data.mid(end, 2) == "\r\n" ? 2 : 1;
        }
        lines.push_back(data.mid(begin, end - begin));
        begin = end;
    }
    return lines;
}

QByteArray lineBreakOf(const QByteArray& line)
{
    if (line.endsWith("\r\n")) {
        return "\r\n";
    }
    if (line.endsWith('\n') || line.endsWith('\r')) {
        return line.right(1);
    }
    return {};
}

QByteArray withoutLineBreak(QByteArray line)
{
    line.chop(lineBreakOf(line).size());
    return line;
}

// The break most lines of the file end with, the earliest of them on a tie; LF when none.
QByteArray conventionOf(const std::vector<QByteArray>& lines)
{
    const std::array<QByteArray, 3> kinds = {"\n", "\r\n", "\r"};
    std::array<std::size_t, 3> counts{};
    std::array<std::size_t, 3> first{};
    first.fill(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        for (std::size_t k = 0; k < kinds.size(); ++k) {
            if (lineBreakOf(lines[i]) == kinds[k]) {
                ++counts[k];
                first[k] = std::min(first[k], i);
            }
        }
    }
    std::size_t best = 0;
    for (std::size_t k = 1; k < kinds.size(); ++k) {
        if (counts[k] > counts[best] || (counts[k] == counts[best] && first[k] < first[best])) {
            best = k;
        }
    }
    return kinds[best];
}

bool sameName(QByteArray name, std::string_view wanted)
{
    return QString::fromUtf8(name.trimmed()).toCaseFolded() ==
           QString::fromUtf8(wanted.data(), static_cast<qsizetype>(wanted.size())).toCaseFolded();
}

// The key name of an entry line; none for other lines.
std::optional<QByteArray> nameOfEntry(const QByteArray& line)
{
    const QByteArray text = withoutLineBreak(line);
    const qsizetype equals = text.indexOf('=');
    if (equals < 0 || text.trimmed().startsWith(';') || text.trimmed().startsWith('[')) {
        return std::nullopt;
    }
    return text.left(equals);
}

// Which of the four keys an entry line holds, or -1.
int keyOfLine(const QByteArray& line)
{
    const std::optional<QByteArray> name = nameOfEntry(line);
    for (std::size_t k = 0; name && k < kKeys.size(); ++k) {
        if (sameName(*name, kKeys[k])) {
            return static_cast<int>(k);
        }
    }
    return -1;
}

bool isStationLine(const QByteArray& line)
{
    const std::optional<QByteArray> name = nameOfEntry(line);
    return name && sameName(*name, kStationKey);
}

bool isAddedHeader(const QByteArray& line)
{
    return withoutLineBreak(line) == QByteArray("[") + kSection.data() + "]";
}

// Walks both files side by side: every old line must reappear, except entry lines of the
// four keys, which may carry a new value. Every line the store wrote ends with the old file's
// own line break: a CR alone only where it would not join the LF of the next line.
void checkUntouchedLines(const QByteArray& before, const QByteArray& after)
{
    const std::vector<QByteArray> oldLines = splitLines(before);
    const std::vector<QByteArray> newLines = splitLines(after);
    const QByteArray convention = conventionOf(oldLines);
    const auto endsAsWritten = [&](std::size_t j) {
        const QByteArray lineBreak = lineBreakOf(newLines[j]);
        const bool beforeLineFeed = j + 1 < newLines.size() && newLines[j + 1].startsWith('\n');
        return lineBreak == convention ||
               (convention == "\r" && lineBreak == "\r\n" && beforeLineFeed);
    };
    std::size_t i = 0;
    std::size_t j = 0;
    std::size_t changed = 0;
    std::size_t added = 0;
    while (j < newLines.size()) {
        const bool lastOld = i + 1 == oldLines.size();
        if (i < oldLines.size() && newLines[j] == oldLines[i]) {
            ++i;
            ++j;
            continue;
        }
        if (lastOld && lineBreakOf(oldLines[i]).isEmpty() &&
            withoutLineBreak(newLines[j]) == oldLines[i]) {
            check(endsAsWritten(j), "an ended last line has another line break");
            ++i;
            ++j;
            continue;
        }
        if (i < oldLines.size() && isStationLine(oldLines[i])) {
            const bool emptied = newLines[j] == "\r\n" && j > 0 &&
                                 lineBreakOf(newLines[j - 1]) == "\r" && j + 1 < newLines.size() &&
                                 newLines[j + 1].startsWith('\n');
            j += emptied ? 1 : 0;
            ++i; // removed
            continue;
        }
        const int key = keyOfLine(newLines[j]);
        check(key >= 0 || isAddedHeader(newLines[j]), "a line the store did not touch changed");
        if (key >= 0 && i < oldLines.size() && keyOfLine(oldLines[i]) == key) {
            const bool keptUnended = lineBreakOf(oldLines[i]).isEmpty() &&
                                     lineBreakOf(newLines[j]).isEmpty() && j + 1 == newLines.size();
            check(keptUnended || endsAsWritten(j), "a changed line has another line break");
            ++changed;
            ++i;
        } else {
            check(endsAsWritten(j), "an added line has another line break");
            ++added;
        }
        ++j;
    }
    while (i < oldLines.size() && isStationLine(oldLines[i])) {
        ++i;
    }
    check(i == oldLines.size(), "a line of the old file is missing");
    check(changed <= kKeys.size() && added <= kKeys.size() + 1, "the store touched too many lines");
}

std::string readValue(const CProfile& profile, std::string_view key)
{
    return profile.GetProfileString(kSection, key, kMissing);
}

bool holdsLineBreak(const std::string& text)
{
    return text.find_first_of("\r\n") != std::string::npos;
}

} // namespace

// Stores `entry` over the file `before` and checks what the store did; the file as it is
// then, or a null array when the store was rightly refused.
QByteArray storeAndCheck(CProfile& profile, const QByteArray& before, const HighTideEntry& entry)
{
    // A two-digit year of this century is stored written out in full.
    const std::array<std::string, 4> values = {entry.place, DateWithYearInFull(entry.date),
                                               entry.time, std::to_string(entry.amPm)};
    const bool storable = std::none_of(values.begin(), values.end(), holdsLineBreak);

    const bool stored = StoreReference(profile, entry);
    check(stored == storable, "the store's result is wrong");
    check(!QFile::exists(settingsPath + QStringLiteral(".lock")), "a lock file was left");
    const QByteArray after = readAll(settingsPath);
    if (!stored) {
        check(after == before, "a failed store changed the file");
        return {};
    }

    for (std::size_t k = 0; k < kKeys.size(); ++k) {
        const std::string value = readValue(profile, kKeys[k]);
        if (values[k].size() <= kMaxValueCharacters) {
            check(value == values[k], "a stored value reads back otherwise");
        } else {
            check(values[k].starts_with(value) && value.size() >= kMaxValueCharacters,
                  "a long stored value reads back otherwise");
        }
    }
    check(profile.GetProfileInt(kSection, "AMPM", -1) == entry.amPm,
          "the AM/PM flag reads back otherwise");
    check(readValue(profile, kStationKey) == kMissing, "the followed station was kept");
    checkUntouchedLines(before, after);
    return after;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    // RAM-backed where there is such a directory: every store syncs the file.
    const QString shm = QStringLiteral("/dev/shm");
    workDir = std::make_unique<QTemporaryDir>(QFileInfo(shm).isDir() && QFileInfo(shm).isWritable()
                                                  ? shm + QStringLiteral("/fuzz_profile-XXXXXX")
                                                  : QDir::tempPath() +
                                                        QStringLiteral("/fuzz_profile-XXXXXX"));
    check(workDir->isValid(), "no temporary directory");
    settingsPath = workDir->filePath(QStringLiteral("ebbmark.INI"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    HighTideEntry entry{"Harbour", "3/4/94", "5:07", 0};
    if (input.startsWith('\0')) {
        std::array<QByteArray, 4> fields;
        qsizetype begin = 1;
        for (QByteArray& field : fields) {
            const qsizetype nul = input.indexOf('\0', begin);
            if (nul < 0) {
                return -1;
            }
            field = input.mid(begin, nul - begin);
            begin = nul + 1;
        }
        entry = {fields[0].toStdString(), fields[1].toStdString(), fields[2].toStdString(),
                 static_cast<std::int16_t>(std::strtol(fields[3].constData(), nullptr, 10))};
        input = input.mid(begin);
    }

    {
        QFile file(settingsPath);
        check(file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                  file.write(input) == input.size(),
              "the settings file cannot be written");
    }
    CProfile profile(settingsPath);
    CTideClock clock;
    QString problem;
    LoadReference(profile, clock, &problem);
    check(readAll(settingsPath) == input, "loading changed the file");
    const bool usable = input.size() <= kMaxFileBytes && !input.startsWith("\xFF\xFE") &&
                        !input.startsWith("\xFE\xFF");
    check(problem.isEmpty() == usable, "loading judged the file wrongly");
    if (!usable) {
        check(!StoreReference(profile, entry) && readAll(settingsPath) == input,
              "a store wrote into a file it could not read");
        return 0;
    }

    const QByteArray after = storeAndCheck(profile, input, entry);
    if (after.isNull()) {
        return 0;
    }
    // Again over what the store wrote, with a place grown past what a value reads as.
    HighTideEntry grown = entry;
    const std::string piece = entry.place.empty() ? std::string("~") : entry.place;
    while (grown.place.size() <= kMaxValueCharacters * 4) {
        grown.place += piece;
    }
    storeAndCheck(profile, after, grown);
    return 0;
}
