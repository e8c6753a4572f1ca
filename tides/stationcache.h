#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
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

// A cache file read in place: the bytes after its header, valid while this lives. The cache
// only ever replaces a file by renaming a whole new one over it, which leaves a mapping of the
// old one as it was.
class MappedCacheFile
{
public:
    MappedCacheFile(const void* address, std::size_t size, std::size_t headerSize);
    MappedCacheFile(MappedCacheFile&& other) noexcept;
    MappedCacheFile& operator=(MappedCacheFile&&) = delete;
    MappedCacheFile(const MappedCacheFile&) = delete;
    ~MappedCacheFile();

    std::string_view body() const;

private:
    const void* m_address;
    std::size_t m_size;
    std::size_t m_headerSize;
};

// Answers of the reader kept on disk in `directory` ($XDG_CACHE_HOME/ebbmark/ by default), one
// file each, named after the harmonics file and what was asked. Each is written whole to a
// temporary file and renamed over the old one; a cache file that is not whole, not ours or for
// another key reads as missing. Failing to write only costs the next run the time to read again.
class StationCache
{
public:
    explicit StationCache(std::string directory = defaultDirectory());
    static std::string defaultDirectory();

    // `part` says what was asked: "index", or a record's number.
    std::optional<std::string> load(const FileKey& key, const std::string& part) const;
    void store(const FileKey& key, const std::string& part, const std::string& answer) const;

    // Any other cache file: `name` is its file name, `header` what it must start with to hold.
    std::optional<MappedCacheFile> map(const std::string& name, std::string_view header) const;
    void store(const std::string& name, std::string_view header, std::string_view body) const;
    // A file name for a kind of cache file and what it is for, e.g. the paths it covers.
    static std::string nameFor(std::string_view kind, std::string_view identity);

private:
    std::string m_directory;
};

} // namespace tides
