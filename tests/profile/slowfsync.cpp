// Preloaded into a store that a test must catch in the middle: every fsync first waits a
// second, so the store's new file and its lock stay in place for that long.
#include <dlfcn.h>
#include <unistd.h>

extern "C" int fsync(int fd)
{
    using Fsync = int (*)(int);
    const auto real = reinterpret_cast<Fsync>(dlsym(RTLD_NEXT, "fsync"));
    sleep(1);
    return real(fd);
}
