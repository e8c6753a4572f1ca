#pragma once

#include <cstdint>
#include <string>

class CProfile;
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
// Writes Location, Date, Time and AMPM in that order, all or (false) none; the profile's
// errorString() says why a store failed.
bool StoreReference(CProfile& profile, const HighTideEntry& entry);
