#pragma once

#include "app/core/heightunits.h"
#include "app/core/preferences.h"
#include "app/core/storedreference.h"
#include "platform/profile.h"

#include <QString>

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Everything the program keeps in its settings file, as one read of the file found it. Each
// member comes from keys of SettingsKeys(); a missing key gives that key's default.
struct Settings {
    // What the clock predicts from: the keys of [Ondavel] but Units.
    StoredTide tide;
    // Units of [Ondavel]: heights and distances.
    HeightUnits units = HeightUnits::Metres;
    // Section [Preferences]: the clock's format, the reminders and the status area.
    Preferences preferences;
    // CurrentStation of [Ondavel]: the current station the tide window showed last, by its
    // full name; the clock never follows it.
    std::string currentStation;
    // Section [Favourites]: the stations kept at hand, in the order they were added.
    std::vector<StoredStation> favourites;
    // Section [TideWindow]: its level windows as last chosen.
    struct LevelChoice {
        std::optional<bool> above; // none: no level windows
        double level = 1;          // in the units shown, or a percentage for the one-tide model
        bool daylightOnly = false;
        bool operator==(const LevelChoice&) const = default;
    } tideWindowLevel;

    bool operator==(const Settings&) const = default;
};

// What one user action stores, each in one replacement of the file.
enum class SettingsStore : unsigned {
    Reference = 1U << 0,     // a new high tide, which ends the following of a station
    Station = 1U << 1,       // the followed station alone
    StationChoice = 1U << 2, // the Station dialog: the units and the followed station
    Preferences = 1U << 3,   // the Preferences dialog
    ShownCurrent = 1U << 4,  // the current station the tide window shows
    Favourites = 1U << 5,    // the favourite stations
    TideWindowLevel = 1U << 6, // the tide window's level windows
};

// The most entries a list keeps in the file.
constexpr std::size_t kSettingsListSlots = 50;

// One key of the settings file.
struct SettingsKey {
    std::string_view section;
    std::string_view key;
    // What a missing key reads as, in the file's form; Units has none and follows the locale.
    std::string_view fallback;
    // The SettingsStore values that write the key, or'ed together.
    unsigned storedBy = 0;
    // Takes the key from one read of the file into its member.
    void (*read)(const CProfile::CSnapshot& file, const SettingsKey& key, Settings& settings);
    // The member's text in the file; none removes the key.
    std::optional<std::string> (*write)(const Settings& settings);
    // A list's texts instead, one key each: `key` and 1, 2, ... up to kSettingsListSlots.
    std::vector<std::string> (*writeList)(const Settings& settings) = nullptr;
};

// The texts of a list's keys, in order, the missing ones left out.
std::vector<std::string> StoredList(const CProfile::CSnapshot& file, const SettingsKey& key);

// Every key the program keeps, in the order a store writes them. The keys of one store lie in
// one section.
std::span<const SettingsKey> SettingsKeys();

// The settings the file holds, each missing key at its default, from one read of the file
// under its lock (CProfile::Load): a file that cannot be used gives the defaults, and
// `problem` says why.
Settings ReadSettings(const CProfile& profile, QString* problem = nullptr);

// The keys that `store` writes, from `settings`, in one replacement of the file, or (false)
// none; the profile's errorString() says why.
bool StoreSettings(CProfile& profile, const Settings& settings, SettingsStore store);

// How ReadSettings reads the file: CProfile::Load unless replaced (null restores it). Returns
// the previous reader.
using SettingsFileReader =
    std::function<CProfile::CSnapshot(const CProfile& profile, QString* problem)>;
SettingsFileReader SetSettingsFileReader(SettingsFileReader reader);
