// Stores one key of section "Ondavel" a number of times, as a second running copy would:
//   profile_store_helper FILE KEY PREFIX COUNT
// stores PREFIX0 .. PREFIX<COUNT-1>. KEY "*" stores a whole reference each time, as one
// replacement: Location, Date and Time PREFIX<i>, AMPM <i>. Exit status 1 at the first failed
// store.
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
    const std::string key = argv[2];
    const int count = std::atoi(argv[4]);
    for (int i = 0; i < count; ++i) {
        const std::string value = argv[3] + std::to_string(i);
        const std::string number = std::to_string(i);
        const CProfile::ProfileEntry reference[] = {
            {"Location", value}, {"Date", value}, {"Time", value}, {"AMPM", number}};
        const bool stored = key == "*" ? profile.WriteProfileEntries("Ondavel", reference)
                                       : profile.WriteProfileString("Ondavel", key, value);
        if (!stored) {
            std::fprintf(stderr, "%s\n", qPrintable(profile.errorString()));
            return 1;
        }
    }
    return 0;
}
