#pragma once

#include <cstdint>
#include <string>

class CProfile;
class CTideClock;

// The reference high tide as typed.
struct HighTideEntry {
    std::string place;
    std::string date;
    std::string time;
    std::int16_t amPm = 0;
};

// Fills the clock's place, date, time and AM/PM flag from section "Ondavel", with the
// defaults for missing keys. Never creates the file.
void LoadReference(const CProfile& profile, CTideClock& clock);
// Writes Location, Date, Time and AMPM in that order, all or (false) none.
bool StoreReference(CProfile& profile, const HighTideEntry& entry);
