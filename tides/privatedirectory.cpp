#include "tides/privatedirectory.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace tides
{

std::string whyNotOwn(const struct stat& status, mode_t type, mode_t refused)
{
    if ((status.st_mode & S_IFMT) != type) {
        return type == S_IFDIR ? "not a folder" : "not a regular file";
    }
    if (status.st_uid != ::geteuid()) {
        return "owned by another user";
    }
    if ((status.st_mode & refused & kWritableByOthers) != 0) {
        return "writable by other users";
    }
    if ((status.st_mode & refused) != 0) {
        return "open to other users";
    }
    return {};
}

namespace
{

// Makes `path` and its missing parents, each 0700 (the user's umask may take more away).
void makeDirectories(const std::string& path)
{
    if (::mkdir(path.c_str(), S_IRWXU) == 0 || errno != ENOENT) {
        return;
    }
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || slash == 0) {
        return;
    }
    makeDirectories(path.substr(0, slash));
    ::mkdir(path.c_str(), S_IRWXU);
}

} // namespace

int openOwnDirectory(const std::string& path, bool create, mode_t refused, std::string& why)
{
    why.clear();
    if (path.empty()) {
        return -1;
    }
    if (create) {
        makeDirectories(path);
    }
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        return -1;
    }
    // Checked on what was opened: what is then found in it is what was checked.
    struct stat status {
    };
    if (::fstat(descriptor, &status) != 0) {
        ::close(descriptor);
        return -1;
    }
    why = whyNotOwn(status, S_IFDIR, refused);
    if (!why.empty()) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

} // namespace tides
