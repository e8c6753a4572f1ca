#pragma once

#include "platform/profile.h"

#include <cstdint>
#include <string>
#include <string_view>

class CTideClock;
class QString;

// The reference high tide as typed.
struct HighTideEntry {
    std::string place;
    std::string date;
    std::string time;
    std::int16_t amPm = 0;
};

// Fills the clock's place, date, time and AM/PM flag from section "Ondavel", all four from one
// reading of the file, with the defaults for missing keys. Never creates the file. A file that
// cannot be used gives the defaults, and `problem` says why.
void LoadReference(const CProfile& profile, CTideClock& clock, QString* problem = nullptr);
// The same from a reading already made, from which other keys may be taken as well.
void LoadReference(const CProfile::CSnapshot& file, CTideClock& clock);

// What storing a reference does to the station the clock follows: a tide the user observed
// replaces it, one taken from a station's prediction leaves it.
enum class StationKey { Kept, Removed };

// Writes Location, Date, Time and AMPM in that order, and removes Station when asked, all or
// (false) none; the profile's errorString() says why a store failed.
bool StoreReference(CProfile& profile, const HighTideEntry& entry, StationKey station);

// The full name of the station the clock follows, from key Station; empty for none.
std::string LoadStationName(const CProfile& profile);
std::string LoadStationName(const CProfile::CSnapshot& file);
// Stores the station's full name; an empty name removes the key. False when the file could
// not be written.
bool StoreStationName(CProfile& profile, std::string_view name);
