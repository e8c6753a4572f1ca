#pragma once

#include <string>
#include <sys/stat.h>
#include <sys/types.h>

namespace tides
{

// What another user could have made or changed is not trusted: a cache they planted, a socket
// they listen on. A file or folder is the user's own when the user owns it and none of the
// `refused` permissions are set (S_IWGRP | S_IWOTH: nobody else may write it).
constexpr mode_t kWritableByOthers = S_IWGRP | S_IWOTH;
constexpr mode_t kOpenToOthers = S_IRWXG | S_IRWXO;

// Why `status` is not the user's own, of the kind `type` (S_IFDIR, S_IFREG); empty when it is.
std::string whyNotOwn(const struct stat& status, mode_t type, mode_t refused);

// Opens the folder `path` (O_DIRECTORY, for openat), first making it and its missing parents
// 0700 when `create`; -1 when it is missing or not the user's own, with `why` set in the second
// case only.
int openOwnDirectory(const std::string& path, bool create, mode_t refused, std::string& why);

} // namespace tides
