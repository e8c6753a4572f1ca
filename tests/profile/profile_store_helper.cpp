// Stores one key of section "Ondavel" a number of times, as a second running copy would:
//   profile_store_helper FILE KEY PREFIX COUNT
// stores PREFIX0 .. PREFIX<COUNT-1>. Exit status 1 at the first failed store.
#include "platform/profile.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s FILE KEY PREFIX COUNT\n", argv[0]);
        return 2;
    }
    CProfile profile(QString::fromLocal8Bit(argv[1]));
    const int count = std::atoi(argv[4]);
    for (int i = 0; i < count; ++i) {
        if (!profile.WriteProfileString("Ondavel", argv[2], argv[3] + std::to_string(i)))
            return 1;
    }
    return 0;
}
