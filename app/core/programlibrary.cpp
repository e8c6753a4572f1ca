#include "app/core/programlibrary.h"

#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <cstdio>
#include <string>

namespace
{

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
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (length <= 0) {
        return {};
    }
    const std::string executable(path.data(), static_cast<std::size_t>(length));
    return executable.substr(0, executable.rfind('/') + 1);
}

} // namespace

void* ProgramLibraryEntry(const char* file, const char* entry, std::string& problem)
{
    const std::string directory = executableDirectory();
    // Beside the executable in the build tree, in the package's own directory once installed;
    // never on the search path, so no other copy is taken.
    problem = std::string(file) + " is not installed";
    for (const std::string& candidate :
         {directory + file, directory + EBBMARK_LIB_DIR_FROM_BIN "/" + file}) {
        if (access(candidate.c_str(), F_OK) != 0) {
            continue;
        }
        void* handle = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        void* found = handle ? dlsym(handle, entry) : nullptr;
        if (!found) {
            problem = dlerror();
        }
        return found;
    }
    return nullptr;
}

int RunProgramLibrary(ProgramLibrary library, int argc, char* argv[])
{
    const LibraryEntry wanted = entryOf(library);
    std::string problem;
    const auto entry = reinterpret_cast<int (*)(int, char*[])>(
        ProgramLibraryEntry(wanted.file, wanted.entry, problem));
    if (!entry) {
        std::fprintf(stderr, "ebbmark: cannot %s: %s\n", wanted.purpose, problem.c_str());
        return 1;
    }
    return entry(argc, argv);
}
