#include "app/core/storedreference.h"

#include "app/core/settings.h"

#include "model/tideclock.h"
#include "platform/profile.h"

#include <QString>

#include <string>

StoredStation LoadReference(const CProfile& profile, CTideClock& clock, QString* problem)
{
    const Settings settings = ReadSettings(profile, problem);
    SetReference(clock, settings.tide.reference);
    return settings.tide.station;
}

void SetReference(CTideClock& clock, const HighTideEntry& entry)
{
    clock.m_strPlace = entry.place;
    clock.m_strDate = entry.date;
    clock.m_strTime = entry.time;
    clock.m_nAmPm = entry.amPm;
}

bool StoreReference(CProfile& profile, const HighTideEntry& entry)
{
    Settings settings;
    settings.tide.reference = entry;
    // No station: the stored reference ends the following of one.
    settings.tide.station = {};
    // One replacement of the file, so a failure never leaves a new place with an old date.
    return StoreSettings(profile, settings, SettingsStore::Reference);
}

bool StoreStationName(CProfile& profile, std::string_view name, const tides::StationKey& key)
{
    Settings settings;
    settings.tide.station = {std::string(name), key};
    return StoreSettings(profile, settings, SettingsStore::Station);
}
