#include "app/core/alertsettings.h"

#include "platform/profile.h"

#include <algorithm>
#include <string>

namespace
{

constexpr const char* kSection = "Ondavel";
constexpr const char* kHighKey = "RemindHigh";
constexpr const char* kLowKey = "RemindLow";
constexpr const char* kMinutesKey = "RemindMinutes";
constexpr const char* kStatusAreaKey = "KeepInStatusArea";

} // namespace

AlertSettings LoadAlertSettings(const CProfile& profile)
{
    const CProfile::CSnapshot file = profile.Load();
    AlertSettings settings;
    settings.beforeHigh = file.GetProfileInt(kSection, kHighKey, 0) != 0;
    settings.beforeLow = file.GetProfileInt(kSection, kLowKey, 0) != 0;
    settings.minutes =
        std::clamp(file.GetProfileInt(kSection, kMinutesKey, AlertSettings::kDefaultMinutes),
                   AlertSettings::kMinMinutes, AlertSettings::kMaxMinutes);
    settings.keepInStatusArea = file.GetProfileInt(kSection, kStatusAreaKey, 0) != 0;
    return settings;
}

bool StoreAlertSettings(CProfile& profile, const AlertSettings& settings)
{
    const std::string minutes = std::to_string(
        std::clamp(settings.minutes, AlertSettings::kMinMinutes, AlertSettings::kMaxMinutes));
    const CProfile::ProfileEntry entries[] = {
        {kHighKey, settings.beforeHigh ? "1" : "0"},
        {kLowKey, settings.beforeLow ? "1" : "0"},
        {kMinutesKey, minutes},
        {kStatusAreaKey, settings.keepInStatusArea ? "1" : "0"},
    };
    return profile.WriteProfileEntries(kSection, entries);
}
