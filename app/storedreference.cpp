#include "storedreference.h"

#include "model/tideclock.h"
#include "platform/profile.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace
{

constexpr const char* kSection = "Ondavel";

} // namespace

void LoadReference(const CProfile& profile, CTideClock& clock)
{
    clock.m_strPlace = profile.GetProfileString(kSection, "Location", "DEEP RUN");
    clock.m_strDate = profile.GetProfileString(kSection, "Date", "12/12/92");
    clock.m_strTime = profile.GetProfileString(kSection, "Time", "12:21");
    // Clamped, not wrapped, so that a large nonzero flag such as 65536 stays PM.
    clock.m_nAmPm = static_cast<std::int16_t>(
        std::clamp(profile.GetProfileInt(kSection, "AMPM", 1), INT16_MIN, INT16_MAX));
}

bool StoreReference(CProfile& profile, const HighTideEntry& entry)
{
    const std::string amPm = std::to_string(entry.amPm);
    const CProfile::ProfileEntry entries[] = {
        {"Location", entry.place},
        {"Date", entry.date},
        {"Time", entry.time},
        {"AMPM", amPm},
    };
    // One replacement of the file, so a failure never leaves a new place with an old date.
    return profile.WriteProfileEntries(kSection, entries);
}
