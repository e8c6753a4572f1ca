#pragma once

#include "app/core/stationsource.h"

#include <memory>

class CProfile;
class CTideClock;
class QString;

// Loads the reference high tide as LoadReference does; then, while key Station names a tide
// station of the harmonics file that can be read, the record follows it and shows its place.
// Otherwise the record keeps the one-tide model and the stored place. Returns the followed
// station, which must outlive the record's use of it; null for none. A settings file that
// cannot be used gives the defaults, and `problem` says why; `stationProblem` says why a
// station the key names is not followed.
std::unique_ptr<StationTideSource> LoadTideRecord(const CProfile& profile, CTideClock& clock,
                                                  QString* problem = nullptr,
                                                  QString* stationProblem = nullptr);
