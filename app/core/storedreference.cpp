#include "app/core/storedreference.h"

#include "model/tideclock.h"
#include "platform/profile.h"

#include <QString>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace
{

constexpr const char* kSection = "Ondavel";
constexpr const char* kStationKey = "Station";
constexpr const char* kStationAgencyKey = "StationAgency";
constexpr const char* kStationIdKey = "StationId";

HighTideEntry StoredEntry(const CProfile::CSnapshot& file)
{
    HighTideEntry entry;
    entry.place = file.GetProfileString(kSection, "Location", "DEEP RUN");
    entry.date = file.GetProfileString(kSection, "Date", "12/12/92");
    entry.time = file.GetProfileString(kSection, "Time", "12:21");
    // Clamped, not wrapped, so that a large nonzero flag such as 65536 stays PM.
    entry.amPm = static_cast<std::int16_t>(
        std::clamp(file.GetProfileInt(kSection, "AMPM", 1), INT16_MIN, INT16_MAX));
    return entry;
}

StoredStation StoredStationOf(const CProfile::CSnapshot& file)
{
    return {file.GetProfileString(kSection, kStationKey, ""),
            {file.GetProfileString(kSection, kStationAgencyKey, ""),
             file.GetProfileString(kSection, kStationIdKey, "")}};
}

} // namespace

StoredStation LoadReference(const CProfile& profile, CTideClock& clock, QString* problem)
{
    // One snapshot, so a store running meanwhile never mixes two references.
    const CProfile::CSnapshot file = profile.Load(problem);
    HighTideEntry entry = StoredEntry(file);
    clock.m_strPlace = std::move(entry.place);
    clock.m_strDate = std::move(entry.date);
    clock.m_strTime = std::move(entry.time);
    clock.m_nAmPm = entry.amPm;
    return StoredStationOf(file);
}

HighTideEntry LoadStoredEntry(const CProfile& profile)
{
    return StoredEntry(profile.Load());
}

StoredTide LoadStoredTide(const CProfile& profile)
{
    const CProfile::CSnapshot file = profile.Load();
    return {StoredEntry(file), StoredStationOf(file)};
}

bool StoreReference(CProfile& profile, const HighTideEntry& entry)
{
    const std::string amPm = std::to_string(entry.amPm);
    const std::string date = DateWithYearInFull(entry.date);
    const CProfile::ProfileEntry entries[] = {
        {"Location", entry.place},     {"Date", date},
        {"Time", entry.time},          {"AMPM", amPm},
        {kStationKey, std::nullopt},   {kStationAgencyKey, std::nullopt},
        {kStationIdKey, std::nullopt},
    };
    // One replacement of the file, so a failure never leaves a new place with an old date.
    return profile.WriteProfileEntries(kSection, entries);
}

bool StoreStationName(CProfile& profile, std::string_view name, const tides::StationKey& key)
{
    const auto valueOrNone = [&](std::string_view value) {
        return name.empty() || key.empty() ? std::nullopt : std::optional<std::string_view>(value);
    };
    const CProfile::ProfileEntry entries[] = {
        {kStationKey, name.empty() ? std::nullopt : std::optional<std::string_view>(name)},
        {kStationAgencyKey, valueOrNone(key.agency)},
        {kStationIdKey, valueOrNone(key.id)},
    };
    return profile.WriteProfileEntries(kSection, entries);
}
