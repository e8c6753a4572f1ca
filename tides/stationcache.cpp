#include "tides/stationcache.h"
#include "tides/descriptorwrite.h"
#include "tides/privatedirectory.h"
#include "tides/station.h"
#include "tides/texts.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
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
// 256 MiB; a larger file is not mapped and reads as missing.
constexpr std::int64_t kLargestCacheFile = std::int64_t{256} << 20;

std::string hexOfHash(std::string_view text)
{
    // FNV-1a: a stable name for a path, not a guard; the key inside the file is checked.
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : text) {
        // Where char is signed, a byte from 0x80 up would otherwise extend its sign into the high
        // bits and give another hash.
        hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex(16, '0');
    // Filled from the right, so leading zeros stay: 0x1a gives fourteen zeros, then "1a".
    for (int i = 15; i >= 0; --i, hash >>= 4) {
        hex[static_cast<std::size_t>(i)] = kDigits[hash & 0xF];
    }
    return hex;
}

std::string answerFileName(const FileKey& key, const std::string& part)
{
    // Size and time stay out of the name, so a newer answer replaces the stale one instead of
    // piling up beside it.
    return "stations-" + hexOfHash(key.path) + "-" + part + ".cache";
}

std::string header(const FileKey& key, const std::string& part)
{
    std::string bytes(kMagic);
    const auto append = [&](const void* raw, std::size_t size) {
        bytes.append(static_cast<const char*>(raw), size);
    };
    // The lengths fix where path and part end. A 10-byte path and the part "index" give
    // 16+4+10+8+8+4+5 = 55 bytes.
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

// Fills `into` from `at` in the file; false when the file ends before.
bool readAt(int descriptor, std::uint64_t at, std::span<char> into)
{
    for (std::size_t done = 0; done < into.size();) {
        const ssize_t size = ::pread(descriptor, into.data() + done, into.size() - done,
                                     static_cast<off_t>(at + done));
        if (size < 0 && errno == EINTR) {
            continue;
        }
        if (size <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(size);
    }
    return true;
}

// Said once in a run: the program goes on without the cache, only slower.
void refuse(const std::string& path, const std::string& why)
{
    static std::atomic<bool> said{false};
    if (!said.exchange(true)) {
        std::fprintf(stderr, "ebbmark: not using the station cache %s: %s\n",
                     shownText(fileTextToUtf8(path)).c_str(), why.c_str());
    }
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
    // Widened before multiplying; 2 s and 5 ns become 2'000'000'005.
    key.modified =
        static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec;
    return key;
}

StationCache::StationCache(std::string directory) : m_directory(std::move(directory)) {}

std::string StationCache::defaultDirectory()
{
    const char* cache = std::getenv("XDG_CACHE_HOME");
    // A relative path is passed over. When neither variable helps, the empty result turns the
    // cache off: map() finds nothing and store() returns at once.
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
    const std::optional<CacheFile> file = open(answerFileName(key, part), header(key, part));
    if (!file) {
        return std::nullopt;
    }
    std::string answer(file->size(), '\0');
    return file->read(0, answer) ? std::optional(std::move(answer)) : std::nullopt;
}

void StationCache::store(const FileKey& key, const std::string& part,
                         const std::string& answer) const
{
    store(answerFileName(key, part), header(key, part), answer);
}

int StationCache::openDirectory(bool create) const
{
    std::string why;
    const int directory = openOwnDirectory(m_directory, create, kWritableByOthers, why);
    if (!why.empty()) {
        refuse(m_directory, why);
    }
    return directory;
}

std::optional<CacheFile> StationCache::open(const std::string& name, std::string_view header) const
{
    const int directory = openDirectory(false);
    if (directory < 0) {
        return std::nullopt;
    }
    // Not blocking: a named pipe put where a cache file goes would hang the open.
    const int descriptor = ::openat(directory, name.c_str(),
                                    O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    ::close(directory);
    if (descriptor < 0) {
        return std::nullopt;
    }
    struct stat status {
    };
    std::string why = "cannot be read";
    if (::fstat(descriptor, &status) == 0) {
        why = whyNotOwn(status, S_IFREG, kWritableByOthers);
        if (!why.empty()) {
            refuse(m_directory + "/" + name, why);
        }
    }
    std::string start(header.size(), '\0');
    if (!why.empty() || status.st_size > kLargestCacheFile || status.st_size < std::ssize(header) ||
        !readAt(descriptor, 0, start) || start != header) {
        ::close(descriptor);
        return std::nullopt;
    }
    return CacheFile(descriptor, header.size(),
                     static_cast<std::uint64_t>(status.st_size) - header.size());
}

void StationCache::store(const std::string& name, std::string_view header,
                         std::string_view body) const
{
    const int directory = openDirectory(true);
    if (directory < 0) {
        return;
    }
    // Only a regular file is replaced: anything else there is left alone, and nothing is
    // made beside it.
    struct stat existing {
    };
    if (::fstatat(directory, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 &&
        !S_ISREG(existing.st_mode)) {
        ::close(directory);
        return;
    }
    // Made beside the file it replaces, by this program alone (O_EXCL), for the user alone.
    static std::atomic<unsigned> made{0};
    std::string temporary;
    int descriptor = -1;
    for (int attempt = 0; descriptor < 0 && attempt < 100; ++attempt) {
        temporary = name + "." + std::to_string(::getpid()) + "-" + std::to_string(++made);
        descriptor =
            ::openat(directory, temporary.c_str(),
                     O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
        if (descriptor < 0 && errno != EEXIST) {
            break;
        }
    }
    if (descriptor >= 0) {
        const bool written = writeAll(descriptor, header) && writeAll(descriptor, body);
        const bool closed = ::close(descriptor) == 0;
        if (!written || !closed ||
            ::renameat(directory, temporary.c_str(), directory, name.c_str()) != 0) {
            ::unlinkat(directory, temporary.c_str(), 0);
        }
    }
    ::close(directory);
}

CacheFile::CacheFile(int descriptor, std::uint64_t bodyStart, std::uint64_t bodySize)
    : m_descriptor(descriptor), m_bodyStart(bodyStart), m_bodySize(bodySize)
{
}

CacheFile::CacheFile(CacheFile&& other) noexcept
    : m_descriptor(std::exchange(other.m_descriptor, -1)), m_bodyStart(other.m_bodyStart),
      m_bodySize(other.m_bodySize)
{
}

CacheFile::~CacheFile()
{
    if (m_descriptor >= 0) {
        ::close(m_descriptor);
    }
}

bool CacheFile::read(std::uint64_t at, std::span<char> into) const
{
    return at <= m_bodySize && into.size() <= m_bodySize - at &&
           readAt(m_descriptor, m_bodyStart + at, into);
}

} // namespace tides
