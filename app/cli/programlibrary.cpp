/*
 * Finds one of the program's shared libraries beside the running executable or in the package's
 * directory, loads it and hands the process over to its entry function. The entry's return value
 * becomes the caller's. When nothing can be run, the last recorded problem goes to standard error
 * and the status is 1.
 */
#include "app/cli/programlibrary.h"

#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <cstdio>
#include <string>

namespace
{

// `purpose` completes the message "ebbmark: cannot ...", so it is a verb phrase.
struct LibraryEntry {
    const char* file;
    const char* entry;
    const char* purpose;
};

LibraryEntry entryOf(ProgramLibrary library)
{
    switch (library) {
    case ProgramLibrary::CommandLine:
        return {"ebbmark-command-line.so", "ebbmark_command_line_main", "start"};
    case ProgramLibrary::Window:
        return {"ebbmark-window.so", "ebbmark_window_main", "open a window"};
    case ProgramLibrary::Picture:
        break;
    }
    return {"ebbmark-picture.so", "ebbmark_picture_main", "draw a picture"};
}

// The directory of the running executable, with its final slash.
std::string executableDirectory()
{
    std::array<char, PATH_MAX> path{};
    // readlink() writes no final zero, so the length it returns sets the string's end.
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (length <= 0) {
        return {};
    }
    const std::string executable(path.data(), static_cast<std::size_t>(length));
    // For /opt/bin/ebbmark this gives /opt/bin/, ready for a file name to be appended.
    return executable.substr(0, executable.rfind('/') + 1);
}

} // namespace

int RunProgramLibrary(ProgramLibrary library, int argc, char* argv[])
{
    const LibraryEntry wanted = entryOf(library);
    const std::string directory = executableDirectory();
    // Beside the executable in the build tree, in the package's own directory once installed;
    // never on the search path, so no other copy is taken.
    std::string problem = std::string(wanted.file) + " is not installed";
    int (*entry)(int, char*[]) = nullptr;
    for (const std::string& candidate :
         {directory + wanted.file, directory + EBBMARK_LIB_DIR_FROM_BIN "/" + wanted.file}) {
        if (access(candidate.c_str(), F_OK) != 0) {
            continue;
        }
        // RTLD_NOW makes an unresolved symbol fail here, not later in the middle of a run. The
        // handle stays open because the entry's code lives in the library.
        void* handle = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle) {
            entry = reinterpret_cast<int (*)(int, char*[])>(dlsym(handle, wanted.entry));
        }
        if (!entry) {
            problem = dlerror();
        }
        // The first file that exists decides: if it fails to load, the second place is not tried.
        break;
    }
    if (!entry) {
        std::fprintf(stderr, "ebbmark: cannot %s: %s\n", wanted.purpose, problem.c_str());
        return 1;
    }
    return entry(argc, argv);
}
