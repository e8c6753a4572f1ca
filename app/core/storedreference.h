#pragma once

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

// Fills the clock's place, date, time and AM/PM flag from section "Ondavel", all four from one
// reading of the file, with the defaults for missing keys. Never creates the file. A file that
// cannot be used gives the defaults, and `problem` says why. Returns, from the same reading,
// the full name of the station the clock follows (key Station), empty for none.
std::string LoadReference(const CProfile& profile, CTideClock& clock, QString* problem = nullptr);

// What the clock's tide comes from in the file: the reference and the followed station's full
// name (empty for none).
struct StoredTide {
    HighTideEntry reference;
    std::string station;

    bool operator==(const StoredTide&) const = default;
};

// Puts the reference into the clock's place, date, time and AM/PM flag.
void SetReference(CTideClock& clock, const HighTideEntry& entry);

// Writes Location, Date, Time and AMPM in that order and removes Station (a stored reference
// ends the following of a station), all or (false) none; the profile's errorString() says why
// a store failed.
bool StoreReference(CProfile& profile, const HighTideEntry& entry);

// Stores the station's full name; an empty name removes the key. False when the file could
// not be written.
bool StoreStationName(CProfile& profile, std::string_view name);
