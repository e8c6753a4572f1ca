#pragma once

#include "app/core/stationsource.h"

#include <QString>

#include <memory>
#include <string>

class CTideClock;
struct Settings;

// What LoadTideRecord did, with what it could not do in words for the user.
struct TideRecordLoad {
    // The followed station, which must outlive the record's use of it; null for none.
    std::unique_ptr<StationTideSource> station;
    // Why the station the settings file names is not followed; empty when it is or none is.
    QString stationProblem;
    // The name the station is followed by: the stored one while it still finds the station
    // (its own or an alias), else the station's new one; empty when none is followed.
    std::string followedName;
    // When the stored name no longer finds it and its agency's number did: what it is called
    // now, for the user.
    QString stationNote;
};

// Puts the stored reference high tide into the record; then, while the stored station (by its
// agency's number, else by its name) is a tide station of the harmonics files that can be
// read, the record follows it and shows its place.
// Otherwise the record keeps the one-tide model and the stored place. Each harmonics file that
// cannot be used is logged under ebbmark.stations, once in a run.
TideRecordLoad LoadTideRecord(const Settings& settings, CTideClock& clock);

// The window's and the command line's report of the load's problems, one sentence each:
// "cannot read the settings file PATH: WHY; the default reference is used" and "cannot follow
// the station named in the settings file: WHY; the stored reference is used".
QString SettingsProblemReport(const QString& path, const QString& problem);
QString StationProblemReport(const QString& problem);
