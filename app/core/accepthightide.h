#pragma once

#include "app/core/storedreference.h"

class CProfile;
class CTideClock;

// The longest place, in characters, that the Set High Tide entry accepts.
inline constexpr int kMaxPlaceCharacters = 23;

enum class SetHighTideOutcome {
    Stored,      // accepted and written to the settings file
    StoreFailed, // accepted, but the settings file could not be written
    Invalid,     // refused: the date or time breaks a rule
    OrderError,  // refused: the reference would not be earlier than the target
};

// What the Set High Tide command does on OK: the date, time and AM/PM go into the clock and
// are checked against the one-tide model's order rule; only an accepted entry takes the place
// and is stored, and the clock then leaves a station it followed, as the stored reference
// does. A refused entry leaves the clock as it was, with m_bOrderError for the caller's
// notice.
SetHighTideOutcome AcceptHighTide(CTideClock& clock, CProfile& profile, const HighTideEntry& entry);
