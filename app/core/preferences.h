#pragma once

#include "app/core/alertsettings.h"
#include "model/tideformat.h"

#include <QLocale>

class CProfile;

// The user's preferences, kept in the settings file's section "Preferences" beside the
// reference, which they leave in its own form. Each group of the Preferences dialog edits its
// own members; a missing key gives the default.
struct Preferences {
    // Key Clock: 24 for the 24-hour clock with the locale's date order, anything else (12) for
    // the 12-hour clock and month-day-year.
    bool twentyFourHourClock = false;
    // Reminders before the tide and the status area.
    AlertSettings alerts;
    // Key CoefficientEverywhere: Brest's coefficient at stations outside France too.
    bool coefficientEverywhere = false;

    bool operator==(const Preferences&) const = default;
};

// The keys of section Preferences, from one read of the whole file (app/core/settings).
Preferences LoadPreferences(const CProfile& profile);
// All keys in one replacement of the file, or (false) none; the profile's errorString() says
// why.
bool StorePreferences(CProfile& profile, const Preferences& preferences);

// The clock format the preferences choose: the clock's own, or the 24-hour clock with the date
// order, separator and zero padding of `locale`'s short date format (its years in full).
ClockFormat ClockFormatOf(const Preferences& preferences, const QLocale& locale = QLocale());
// Every time of day and date the program writes from then on follows the preferences.
void ApplyPreferences(const Preferences& preferences);
