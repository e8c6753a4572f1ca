#pragma once

#include "tides/station.h"

#include <cstdint>
#include <string>
#include <string_view>

class CProfile;
class CTideClock;
class QString;

// The reference high tide as typed.
struct HighTideEntry {
    std::string place;
    std::string date;
    std::string time;
    std::int16_t amPm = 0;

    bool operator==(const HighTideEntry&) const = default;
};

// The station the clock follows, as stored: its full name (key Station, empty for none) and
// its agency and number there (keys StationAgency and StationId), which find it again under a
// new name.
struct StoredStation {
    std::string name;
    tides::StationKey key;

    bool operator==(const StoredStation&) const = default;
};

// Fills the clock's place, date, time and AM/PM flag from section "Ondavel", all four from one
// reading of the file, with the defaults for missing keys. Never creates the file. A file that
// cannot be used gives the defaults, and `problem` says why. Returns, from the same reading,
// the station the clock follows.
StoredStation LoadReference(const CProfile& profile, CTideClock& clock, QString* problem = nullptr);

// What the clock's tide comes from in the file: the reference and the followed station (its
// name empty for none).
struct StoredTide {
    HighTideEntry reference;
    StoredStation station;

    bool operator==(const StoredTide&) const = default;
};

// Puts the reference into the clock's place, date, time and AM/PM flag.
void SetReference(CTideClock& clock, const HighTideEntry& entry);

// Writes Location, Date, Time and AMPM in that order and removes Station, StationAgency and
// StationId (a stored reference ends the following of a station), all or (false) none; the
// profile's errorString() says why a store failed.
bool StoreReference(CProfile& profile, const HighTideEntry& entry);

// Stores the station's full name with its key, in one replacement of the file; an empty name
// or key removes its keys. False when the file could not be written.
bool StoreStationName(CProfile& profile, std::string_view name, const tides::StationKey& key = {});
