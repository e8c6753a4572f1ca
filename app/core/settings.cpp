#include "app/core/settings.h"

#include "model/tideclock.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace
{

constexpr std::string_view kOndavel = "Ondavel";
constexpr std::string_view kPreferences = "Preferences";
constexpr std::string_view kFavourites = "Favourites";
constexpr std::string_view kTideWindow = "TideWindow";
constexpr int kTwentyFourHour = 24;
constexpr int kTwelveHour = 12;

constexpr unsigned storedBy(std::initializer_list<SettingsStore> stores)
{
    unsigned flags = 0;
    for (const SettingsStore store : stores) {
        flags |= static_cast<unsigned>(store);
    }
    return flags;
}

std::string storedText(const CProfile::CSnapshot& file, const SettingsKey& key)
{
    return file.GetProfileString(key.section, key.key, key.fallback);
}

int storedNumber(const CProfile::CSnapshot& file, const SettingsKey& key)
{
    int fallback = 0;
    std::from_chars(key.fallback.data(), key.fallback.data() + key.fallback.size(), fallback);
    return file.GetProfileInt(key.section, key.key, fallback);
}

std::optional<std::string> flag(bool on)
{
    return on ? "1" : "0";
}

// A level in metres; unreadable text reads as 0, and it is kept within any tide's reach.
double storedMetres(const CProfile::CSnapshot& file, const SettingsKey& key)
{
    const std::string text = storedText(file, key);
    double metres = 0;
    std::from_chars(text.data(), text.data() + text.size(), metres);
    if (!std::isfinite(metres)) {
        return 0;
    }
    return std::clamp(metres, -AlertSettings::kMaxLevelMetres, AlertSettings::kMaxLevelMetres);
}

std::optional<std::string> whenRemindingOfLevel(const Settings& s, std::string text)
{
    return s.preferences.alerts.beforeLevel ? std::optional(std::move(text)) : std::nullopt;
}

int clampedMinutes(int minutes)
{
    return std::clamp(minutes, AlertSettings::kMinMinutes, AlertSettings::kMaxMinutes);
}

using Snapshot = CProfile::CSnapshot;
using Key = SettingsKey;

constexpr unsigned kReference = storedBy({SettingsStore::Reference});
constexpr unsigned kPreferenceKey = storedBy({SettingsStore::Preferences});
constexpr unsigned kStationKeys =
    storedBy({SettingsStore::Reference, SettingsStore::Station, SettingsStore::StationChoice});

// A half of the followed station's agency key, `part` of `s`: stored only whole and beside a
// name.
std::optional<std::string> stationKeyPart(const Settings& s, const std::string& part)
{
    const StoredStation& station = s.tide.station;
    if (station.name.empty() || station.key.empty()) {
        return std::nullopt;
    }
    return part;
}

// A favourite as "AGENCY|NUMBER|NAME", "||NAME" for a station without a number; a text with
// no two bars is a name alone.
std::string favouriteText(const StoredStation& station)
{
    const tides::StationKey& key = station.key;
    const bool keyed = !key.empty() && key.agency.find('|') == std::string::npos &&
                       key.id.find('|') == std::string::npos;
    return (keyed ? key.agency + '|' + key.id : std::string("|")) + '|' + station.name;
}

std::optional<StoredStation> parseFavourite(const std::string& text)
{
    const std::size_t first = text.find('|');
    const std::size_t second = first == std::string::npos ? first : text.find('|', first + 1);
    StoredStation station;
    if (second == std::string::npos) {
        station.name = text;
    } else {
        station.name = text.substr(second + 1);
        station.key = {text.substr(0, first), text.substr(first + 1, second - first - 1)};
        if (station.key.agency.empty() || station.key.id.empty()) {
            station.key = {};
        }
    }
    if (station.name.empty()) {
        return std::nullopt;
    }
    return station;
}

// The file's form, which older copies read too: add keys, never change these.
const SettingsKey kKeys[] = {
    {kOndavel, "Location", "DEEP RUN", kReference,
     [](const Snapshot& file, const Key& key, Settings& s) {
         s.tide.reference.place = storedText(file, key);
     },
     [](const Settings& s) -> std::optional<std::string> { return s.tide.reference.place; }},
    {kOndavel, "Date", "12/12/92", kReference,
     [](const Snapshot& file, const Key& key, Settings& s) {
         s.tide.reference.date = storedText(file, key);
     },
     // Copies that read two-digit years 00 to 69 as invalid accept the year in full.
     [](const Settings& s) -> std::optional<std::string> {
         return DateWithYearInFull(s.tide.reference.date);
     }},
    {kOndavel, "Time", "12:21", kReference,
     [](const Snapshot& file, const Key& key, Settings& s) {
         s.tide.reference.time = storedText(file, key);
     },
     [](const Settings& s) -> std::optional<std::string> { return s.tide.reference.time; }},
    {kOndavel, "AMPM", "1", kReference,
     [](const Snapshot& file, const Key& key, Settings& s) {
         // Clamped, not wrapped, so that a large nonzero flag such as 65536 stays PM.
         s.tide.reference.amPm =
             static_cast<std::int16_t>(std::clamp(storedNumber(file, key), INT16_MIN, INT16_MAX));
     },
     [](const Settings& s) -> std::optional<std::string> {
         return std::to_string(s.tide.reference.amPm);
     }},
    // "feet" or "metres" in any letter case, "meters" too; missing or unknown, the locale's.
    {kOndavel, "Units", "", storedBy({SettingsStore::StationChoice}),
     [](const Snapshot& file, const Key& key, Settings& s) {
         s.units = ParseHeightUnits(QString::fromStdString(storedText(file, key)))
                       .value_or(LocaleHeightUnits(QLocale()));
     },
     [](const Settings& s) -> std::optional<std::string> {
         return HeightUnitsName(s.units).toStdString();
     }},
    // The followed station's full name. A stored reference ends the following: it removes it.
    {kOndavel, "Station", "", kStationKeys,
     [](const Snapshot& file, const Key& key, Settings& s) {
         s.tide.station.name = storedText(file, key);
     },
     [](const Settings& s) -> std::optional<std::string> {
         const std::string& name = s.tide.station.name;
         return name.empty() ? std::nullopt : std::optional(name);
     }},
    // Its agency and that agency's number, which find it again under a new name; only both,
    // and only beside a name.
    {kOndavel, "StationAgency", "", kStationKeys,
     [](const Snapshot& file, const Key& key, Settings& s) {
         s.tide.station.key.agency = storedText(file, key);
     },
     [](const Settings& s) { return stationKeyPart(s, s.tide.station.key.agency); }},
    {kOndavel, "StationId", "", kStationKeys,
     [](const Snapshot& file, const Key& key, Settings& s) {
         s.tide.station.key.id = storedText(file, key);
     },
     [](const Settings& s) { return stationKeyPart(s, s.tide.station.key.id); }},
    // The current station the tide window showed last; the window finds it again by name.
    {kOndavel, "CurrentStation", "", storedBy({SettingsStore::ShownCurrent}),
     [](const Snapshot& file, const Key& key, Settings& s) {
         s.currentStation = storedText(file, key);
     },
     [](const Settings& s) -> std::optional<std::string> {
         return s.currentStation.empty() ? std::nullopt : std::optional(s.currentStation);
     }},
    // 24 for the 24-hour clock, anything else the 12-hour clock.
    {kPreferences, "Clock", "12", kPreferenceKey,
     [](const Snapshot& file, const Key& key, Settings& s) {
         s.preferences.twentyFourHourClock = storedNumber(file, key) == kTwentyFourHour;
     },
     [](const Settings& s) -> std::optional<std::string> {
         return std::to_string(s.preferences.twentyFourHourClock ? kTwentyFourHour : kTwelveHour);
     }},
    {kPreferences, "RemindHigh", "0", kPreferenceKey,
     [](const Snapshot& file, const Key& key, Settings& s) {
         s.preferences.alerts.beforeHigh = storedNumber(file, key) != 0;
     },
     [](const Settings& s) { return flag(s.preferences.alerts.beforeHigh); }},
    {kPreferences, "RemindLow", "0", kPreferenceKey,
     [](const Snapshot& file, const Key& key, Settings& s) {
         s.preferences.alerts.beforeLow = storedNumber(file, key) != 0;
     },
     [](const Settings& s) { return flag(s.preferences.alerts.beforeLow); }},
    // Minutes out of range are brought into it.
    {kPreferences, "RemindMinutes", "30", kPreferenceKey,
     [](const Snapshot& file, const Key& key, Settings& s) {
         s.preferences.alerts.minutes = clampedMinutes(storedNumber(file, key));
     },
     [](const Settings& s) -> std::optional<std::string> {
         return std::to_string(clampedMinutes(s.preferences.alerts.minutes));
     }},
    {kPreferences, "KeepInStatusArea", "0", kPreferenceKey,
     [](const Snapshot& file, const Key& key, Settings& s) {
         s.preferences.alerts.keepInStatusArea = storedNumber(file, key) != 0;
     },
     [](const Settings& s) { return flag(s.preferences.alerts.keepInStatusArea); }},
    // Written only when on, so a file without currents keeps its form.
    {kPreferences, "RemindSlack", "0", kPreferenceKey,
     [](const Snapshot& file, const Key& key, Settings& s) {
         s.preferences.alerts.beforeSlack = storedNumber(file, key) != 0;
     },
     [](const Settings& s) -> std::optional<std::string> {
         return s.preferences.alerts.beforeSlack ? std::optional<std::string>("1") : std::nullopt;
     }},
    // Written only when on.
    {kPreferences, "CoefficientEverywhere", "0", kPreferenceKey,
     [](const Snapshot& file, const Key& key, Settings& s) {
         s.preferences.coefficientEverywhere = storedNumber(file, key) != 0;
     },
     [](const Settings& s) -> std::optional<std::string> {
         return s.preferences.coefficientEverywhere ? std::optional<std::string>("1")
                                                    : std::nullopt;
     }},
    // The level reminder's keys, written only when it is on.
    {kPreferences, "RemindLevel", "0", kPreferenceKey,
     [](const Snapshot& file, const Key& key, Settings& s) {
         s.preferences.alerts.beforeLevel = storedNumber(file, key) != 0;
     },
     [](const Settings& s) { return whenRemindingOfLevel(s, "1"); }},
    // Metres above the chart datum, as "1.2".
    {kPreferences, "RemindLevelMetres", "0", kPreferenceKey,
     [](const Snapshot& file, const Key& key, Settings& s) {
         s.preferences.alerts.levelMetres = storedMetres(file, key);
     },
     [](const Settings& s) {
         return whenRemindingOfLevel(
             s, QString::number(s.preferences.alerts.levelMetres, 'g', 6).toStdString());
     }},
    // 1 before the water rises above the level, 0 before it falls below.
    {kPreferences, "RemindLevelAbove", "0", kPreferenceKey,
     [](const Snapshot& file, const Key& key, Settings& s) {
         s.preferences.alerts.levelAbove = storedNumber(file, key) != 0;
     },
     [](const Settings& s) {
         return whenRemindingOfLevel(s, s.preferences.alerts.levelAbove ? "1" : "0");
     }},
    // Favourite1, Favourite2, ...: each station once, unreadable entries and twins dropped.
    {kFavourites, "Favourite", "", storedBy({SettingsStore::Favourites}),
     [](const Snapshot& file, const Key& key, Settings& s) {
         for (const std::string& text : StoredList(file, key)) {
             const std::optional<StoredStation> station = parseFavourite(text);
             if (station && std::find(s.favourites.begin(), s.favourites.end(), *station) ==
                                s.favourites.end()) {
                 s.favourites.push_back(*station);
             }
         }
     },
     nullptr,
     [](const Settings& s) {
         std::vector<std::string> texts;
         for (const StoredStation& station : s.favourites) {
             texts.push_back(favouriteText(station));
         }
         return texts;
     }},
    // "below", "above", anything else no level windows.
    {kTideWindow, "Water", "none", storedBy({SettingsStore::TideWindowLevel}),
     [](const Snapshot& file, const Key& key, Settings& s) {
         const QString water = QString::fromStdString(storedText(file, key)).toLower();
         s.tideWindowLevel.above = water == u"above"   ? std::optional(true)
                                   : water == u"below" ? std::optional(false)
                                                       : std::nullopt;
     },
     [](const Settings& s) -> std::optional<std::string> {
         const std::optional<bool> above = s.tideWindowLevel.above;
         return !above ? "none" : *above ? "above" : "below";
     }},
    // Unreadable or out of any tide's reach, the default.
    {kTideWindow, "Level", "1", storedBy({SettingsStore::TideWindowLevel}),
     [](const Snapshot& file, const Key& key, Settings& s) {
         const std::string text = storedText(file, key);
         double level = 1;
         std::from_chars(text.data(), text.data() + text.size(), level);
         s.tideWindowLevel.level = std::isfinite(level) && std::abs(level) <= 100 ? level : 1;
     },
     [](const Settings& s) -> std::optional<std::string> {
         return QString::number(s.tideWindowLevel.level, 'g', 6).toStdString();
     }},
    {kTideWindow, "DaylightOnly", "0", storedBy({SettingsStore::TideWindowLevel}),
     [](const Snapshot& file, const Key& key, Settings& s) {
         s.tideWindowLevel.daylightOnly = storedNumber(file, key) != 0;
     },
     [](const Settings& s) { return flag(s.tideWindowLevel.daylightOnly); }},
};

SettingsFileReader& fileReader()
{
    static SettingsFileReader reader;
    return reader;
}

} // namespace

std::span<const SettingsKey> SettingsKeys()
{
    return kKeys;
}

std::vector<std::string> StoredList(const CProfile::CSnapshot& file, const SettingsKey& key)
{
    std::vector<std::string> texts;
    for (std::size_t slot = 1; slot <= kSettingsListSlots; ++slot) {
        const std::string name = std::string(key.key) + std::to_string(slot);
        std::string text = file.GetProfileString(key.section, name, "");
        if (!text.empty()) {
            texts.push_back(std::move(text));
        }
    }
    return texts;
}

Settings ReadSettings(const CProfile& profile, QString* problem)
{
    // One snapshot, so a store running meanwhile never mixes two versions of the file.
    const SettingsFileReader& reader = fileReader();
    const CProfile::CSnapshot file = reader ? reader(profile, problem) : profile.Load(problem);
    Settings settings;
    for (const SettingsKey& key : kKeys) {
        key.read(file, key, settings);
    }
    return settings;
}

bool StoreSettings(CProfile& profile, const Settings& settings, SettingsStore store)
{
    std::string_view section;
    std::vector<std::pair<std::string, std::optional<std::string>>> values;
    for (const SettingsKey& key : kKeys) {
        if (!(key.storedBy & static_cast<unsigned>(store))) {
            continue;
        }
        section = key.section;
        if (!key.writeList) {
            values.emplace_back(key.key, key.write(settings));
            continue;
        }
        // Every slot, so that a shorter list leaves none of a longer one behind.
        std::vector<std::string> texts = key.writeList(settings);
        texts.resize(std::min(texts.size(), kSettingsListSlots));
        for (std::size_t slot = 1; slot <= kSettingsListSlots; ++slot) {
            values.emplace_back(std::string(key.key) + std::to_string(slot),
                                slot <= texts.size() ? std::optional(texts[slot - 1])
                                                     : std::nullopt);
        }
    }
    std::vector<CProfile::ProfileEntry> entries;
    for (const auto& [key, value] : values) {
        entries.push_back({key, value ? std::optional<std::string_view>(*value) : std::nullopt});
    }
    return profile.WriteProfileEntries(section, entries);
}

SettingsFileReader SetSettingsFileReader(SettingsFileReader reader)
{
    return std::exchange(fileReader(), std::move(reader));
}
