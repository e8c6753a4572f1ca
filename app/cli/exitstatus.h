#pragma once

#include <array>

// The command line's exit statuses, each with its meaning as --help gives it.
inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitInvalid = 3;
inline constexpr int kExitOrder = 4;
inline constexpr int kExitStation = 5;

struct ExitStatusMeaning {
    int status;
    const char* meaning;
};

inline constexpr std::array kExitStatusMeanings{
    ExitStatusMeaning{kExitDone, "done"},
    ExitStatusMeaning{kExitFailed, "a failed write"},
    ExitStatusMeaning{kExitUsage, "a usage error or a place that is too long"},
    ExitStatusMeaning{kExitInvalid, "an invalid date or time"},
    ExitStatusMeaning{kExitOrder, "a reference high tide not earlier than the target"},
    ExitStatusMeaning{kExitStation, "a station that cannot be found or used, or a harmonics "
                                    "file that cannot be read"},
};
