// Any bytes as the settings file: load the reference from it, store a new one, read it back.
//
// Input: the file's bytes, the new reference being the one of the Set High Tide example
// (Harbour, 3/4/94, 5:07, AM). An input that starts with a NUL carries its own reference
// first: NUL place NUL date NUL time NUL AM/PM flag (a decimal number) NUL, then the file.
//
// Loading must leave the file as it was. A store succeeds unless a value holds a line break,
// and then writes nothing at all. After a store each key reads back as its value (cut to its
// first 259 characters), the followed station's key reads as missing, and every line of the
// old file that the store did not touch is still there, unchanged byte for byte and in order.
// The store touches only entry lines of its four keys (changed in place, or added with the
// section's header), removes entry lines of the station's key, and may end an unterminated
// last line with a line break.

#include "app/storedreference.h"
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

// Lines with their line breaks; the last one may have none.
std::vector<QByteArray> splitLines(const QByteArray& data)
{
    std::vector<QByteArray> lines;
    qsizetype begin = 0;
    while (begin < data.size()) {
        const qsizetype newline = data.indexOf('\n', begin);
        const qsizetype end = newline < 0 ? data.size() : newline + 1;
        lines.push_back(data.mid(begin, end - begin));
        begin = end;
    }
    return lines;
}

QByteArray withoutLineBreak(QByteArray line)
{
    if (line.endsWith('\n')) {
        line.chop(1);
    }
    if (line.endsWith('\r')) {
        line.chop(1);
    }
    return line;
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
// four keys, which may carry a new value.
void checkUntouchedLines(const QByteArray& before, const QByteArray& after)
{
    const std::vector<QByteArray> oldLines = splitLines(before);
    const std::vector<QByteArray> newLines = splitLines(after);
    std::size_t i = 0;
    std::size_t j = 0;
    std::size_t changed = 0;
    std::size_t added = 0;
    while (j < newLines.size()) {
        const bool lastOld = i + 1 == oldLines.size();
        if (i < oldLines.size() &&
            (newLines[j] == oldLines[i] ||
             (lastOld && !oldLines[i].endsWith('\n') &&
              (newLines[j] == oldLines[i] + '\n' || newLines[j] == oldLines[i] + "\r\n")))) {
            ++i;
            ++j;
            continue;
        }
        if (i < oldLines.size() && isStationLine(oldLines[i])) {
            ++i; // removed
            continue;
        }
        const int key = keyOfLine(newLines[j]);
        check(key >= 0 || isAddedHeader(newLines[j]), "a line the store did not touch changed");
        if (key >= 0 && i < oldLines.size() && keyOfLine(oldLines[i]) == key) {
            ++changed;
            ++i;
        } else {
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
    LoadReference(profile, clock);
    check(readAll(settingsPath) == input, "loading changed the file");

    const std::array<std::string, 4> values = {entry.place, entry.date, entry.time,
                                               std::to_string(entry.amPm)};
    const bool storable = std::none_of(values.begin(), values.end(), holdsLineBreak);

    const bool stored = StoreReference(profile, entry, StationKey::Removed);
    check(stored == storable, "the store's result is wrong");
    check(!QFile::exists(settingsPath + QStringLiteral(".lock")), "a lock file was left");
    const QByteArray after = readAll(settingsPath);
    if (!stored) {
        check(after == input, "a failed store changed the file");
        return 0;
    }

    for (std::size_t k = 0; k < kKeys.size(); ++k) {
        const std::string value = readValue(profile, kKeys[k]);
        if (values[k].size() <= kMaxValueCharacters) {
            check(value == values[k], "a stored value reads back otherwise");
        } else {
            check(values[k].starts_with(value), "a long stored value reads back otherwise");
        }
    }
    check(profile.GetProfileInt(kSection, "AMPM", -1) == entry.amPm,
          "the AM/PM flag reads back otherwise");
    check(readValue(profile, kStationKey) == kMissing, "the followed station was kept");
    checkUntouchedLines(input, after);
    return 0;
}
