#include "tides/stationcache.h"
#include "tides/descriptorwrite.h"
#include "tides/station.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace tides
{

namespace
{

// Changes with the format of the answers it keeps, so no answer or refusal of another
// version of the program is taken for one of this.
constexpr std::string_view kMagic = "EBBMARK-CACHE-2\n";
constexpr std::int64_t kLargestCacheFile = std::int64_t{256} << 20;

std::string hexOfHash(std::string_view text)
{
    // FNV-1a: a stable name for a path, not a guard; the key inside the file is checked.
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : text) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex(16, '0');
    for (int i = 15; i >= 0; --i, hash >>= 4) {
        hex[static_cast<std::size_t>(i)] = kDigits[hash & 0xF];
    }
    return hex;
}

std::string answerFileName(const FileKey& key, const std::string& part)
{
    return "stations-" + hexOfHash(key.path) + "-" + part + ".cache";
}

std::string header(const FileKey& key, const std::string& part)
{
    std::string bytes(kMagic);
    const auto append = [&](const void* raw, std::size_t size) {
        bytes.append(static_cast<const char*>(raw), size);
    };
    const auto pathSize = static_cast<std::uint32_t>(key.path.size());
    append(&pathSize, sizeof pathSize);
    bytes += key.path;
    append(&key.size, sizeof key.size);
    append(&key.modified, sizeof key.modified);
    const auto partSize = static_cast<std::uint32_t>(part.size());
    append(&partSize, sizeof partSize);
    bytes += part;
    return bytes;
}

} // namespace

FileKey keyOfFile(const std::string& path)
{
    struct stat status {
    };
    if (::stat(path.c_str(), &status) != 0) {
        throw HarmonicsError(std::strerror(errno));
    }
    if (!S_ISREG(status.st_mode)) {
        throw HarmonicsError("not a regular file");
    }
    FileKey key;
    key.path = path;
    key.size = static_cast<std::uint64_t>(status.st_size);
    key.modified =
        static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec;
    return key;
}

StationCache::StationCache(std::string directory) : m_directory(std::move(directory)) {}

std::string StationCache::defaultDirectory()
{
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (cache && cache[0] == '/') {
        return std::string(cache) + "/ebbmark";
    }
    const char* home = std::getenv("HOME");
    return home && home[0] == '/' ? std::string(home) + "/.cache/ebbmark" : std::string();
}

std::string StationCache::nameFor(std::string_view kind, std::string_view identity)
{
    return std::string(kind) + "-" + hexOfHash(identity) + ".cache";
}

std::optional<std::string> StationCache::load(const FileKey& key, const std::string& part) const
{
    const std::optional<MappedCacheFile> file = map(answerFileName(key, part), header(key, part));
    return file ? std::optional<std::string>(file->body()) : std::nullopt;
}

void StationCache::store(const FileKey& key, const std::string& part,
                         const std::string& answer) const
{
    store(answerFileName(key, part), header(key, part), answer);
}

std::optional<MappedCacheFile> StationCache::map(const std::string& name,
                                                 std::string_view header) const
{
    if (m_directory.empty()) {
        return std::nullopt;
    }
    // Not blocking: a named pipe put where a cache file goes would hang the open.
    const int descriptor =
        ::open((m_directory + "/" + name).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (descriptor < 0) {
        return std::nullopt;
    }
    struct stat status {
    };
    void* address = MAP_FAILED;
    std::size_t size = 0;
    if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) &&
        status.st_size <= kLargestCacheFile && status.st_size >= std::ssize(header)) {
        size = static_cast<std::size_t>(status.st_size);
        address = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, descriptor, 0);
    }
    ::close(descriptor);
    if (address == MAP_FAILED) {
        return std::nullopt;
    }
    MappedCacheFile file(address, size, header.size());
    if (std::string_view(static_cast<const char*>(address), header.size()) != header) {
        return std::nullopt;
    }
    return file;
}

void StationCache::store(const std::string& name, std::string_view header,
                         std::string_view body) const
{
    if (m_directory.empty()) {
        return;
    }
    std::error_code error;
    std::filesystem::create_directories(m_directory, error);
    const std::string target = m_directory + "/" + name;
    // Only a regular file is replaced: anything else there is left alone, and nothing is
    // made beside it.
    struct stat existing {
    };
    if (::stat(target.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
        return;
    }
    std::string temporary = target + ".XXXXXX";
    const int descriptor = mkostemp(temporary.data(), O_CLOEXEC);
    if (descriptor < 0) {
        return;
    }
    const bool written = writeAll(descriptor, header) && writeAll(descriptor, body);
    const bool closed = ::close(descriptor) == 0;
    if (!written || !closed || ::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
    }
}

MappedCacheFile::MappedCacheFile(const void* address, std::size_t size, std::size_t headerSize)
    : m_address(address), m_size(size), m_headerSize(headerSize)
{
}

MappedCacheFile::MappedCacheFile(MappedCacheFile&& other) noexcept
    : m_address(std::exchange(other.m_address, nullptr)), m_size(other.m_size),
      m_headerSize(other.m_headerSize)
{
}

MappedCacheFile::~MappedCacheFile()
{
    if (m_address) {
        ::munmap(const_cast<void*>(m_address), m_size);
    }
}

std::string_view MappedCacheFile::body() const
{
    return std::string_view(static_cast<const char*>(m_address), m_size).substr(m_headerSize);
}

} // namespace tides
