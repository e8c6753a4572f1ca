#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tides
{

// A harmonics file as the cache knows it: a cached answer holds only while all three match.
struct FileKey {
    std::string path;
    std::uint64_t size = 0;
    std::int64_t modified = 0; // nanoseconds since 1970
    bool operator==(const FileKey&) const = default;
};

// The key of a regular file; HarmonicsError when it is missing or not a regular file.
FileKey keyOfFile(const std::string& path);

// A cache file held open, read where its bytes are needed: what another process does to the
// file later (cutting it short, say) can only make a read fail, never the process.
class CacheFile
{
public:
    CacheFile(int descriptor, std::uint64_t bodyStart, std::uint64_t bodySize);
    CacheFile(CacheFile&& other) noexcept;
    CacheFile& operator=(CacheFile&&) = delete;
    CacheFile(const CacheFile&) = delete;
    ~CacheFile();

    // The size of what follows the header, when the file was opened.
    std::uint64_t size() const { return m_bodySize; }
    // Reads `into.size()` bytes of what follows the header, from `at`; false when the file no
    // longer holds them.
    bool read(std::uint64_t at, std::span<char> into) const;

private:
    int m_descriptor;
    std::uint64_t m_bodyStart;
    std::uint64_t m_bodySize;
};

// Answers of the reader kept on disk in `directory` ($XDG_CACHE_HOME/ebbmark/ by default), one
// file each, named after the harmonics file and what was asked. Each is written whole to a
// temporary file and renamed over the old one; a cache file that is not whole, not ours or for
// another key reads as missing. Failing to write only costs the next run the time to read again.
// Only a folder and files of the user's own that nobody else can write are used: one another
// user could plant answers in is left alone, and said so once on standard error.
class StationCache
{
public:
    explicit StationCache(std::string directory = defaultDirectory());
    static std::string defaultDirectory();

    // `part` says what was asked: "index", or a record's number.
    std::optional<std::string> load(const FileKey& key, const std::string& part) const;
    void store(const FileKey& key, const std::string& part, const std::string& answer) const;

    // Any other cache file: `name` is its file name, `header` what it must start with to hold.
    std::optional<CacheFile> open(const std::string& name, std::string_view header) const;
    void store(const std::string& name, std::string_view header, std::string_view body) const;
    // A file name for a kind of cache file and what it is for, e.g. the paths it covers.
    static std::string nameFor(std::string_view kind, std::string_view identity);

private:
    // The folder, open; -1 when it is missing or not to be used. `create` makes it first.
    int openDirectory(bool create) const;

    std::string m_directory;
};

} // namespace tides
