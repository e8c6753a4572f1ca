#include "app/core/alertsettings.h"

#include <algorithm>

namespace
{

constexpr const char* kHighKey = "RemindHigh";
constexpr const char* kLowKey = "RemindLow";
constexpr const char* kMinutesKey = "RemindMinutes";
constexpr const char* kStatusAreaKey = "KeepInStatusArea";

int clampedMinutes(int minutes)
{
    return std::clamp(minutes, AlertSettings::kMinMinutes, AlertSettings::kMaxMinutes);
}

} // namespace

AlertSettings ReadAlertSettings(const CProfile::CSnapshot& file, std::string_view section)
{
    AlertSettings settings;
    settings.beforeHigh = file.GetProfileInt(section, kHighKey, 0) != 0;
    settings.beforeLow = file.GetProfileInt(section, kLowKey, 0) != 0;
    settings.minutes =
        clampedMinutes(file.GetProfileInt(section, kMinutesKey, AlertSettings::kDefaultMinutes));
    settings.keepInStatusArea = file.GetProfileInt(section, kStatusAreaKey, 0) != 0;
    return settings;
}

std::vector<std::pair<std::string, std::string>> AlertSettingsValues(const AlertSettings& settings)
{
    return {{kHighKey, settings.beforeHigh ? "1" : "0"},
            {kLowKey, settings.beforeLow ? "1" : "0"},
            {kMinutesKey, std::to_string(clampedMinutes(settings.minutes))},
            {kStatusAreaKey, settings.keepInStatusArea ? "1" : "0"}};
}
