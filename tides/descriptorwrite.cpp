/*
 * Sends a buffer to a descriptor in as many write() calls as it takes; a result of zero ends it
 * like an error, not in a retry.
 */
#include "tides/descriptorwrite.h"

#include <cerrno>
#include <unistd.h>

namespace tides
{

bool writeAll(int descriptor, std::string_view bytes)
{
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t written = ::write(descriptor, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

} // namespace tides
