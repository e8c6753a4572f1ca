#pragma once

#include "model/tideclock.h"
#include "tides/station.h"

#include <memory>
#include <string>
#include <vector>

class CProfile;

// A real station's prediction as the tide record takes it: the next high and low water after
// a moment, and the level there between its neighbouring low and high water.
class CFollowedStation : public CStationPrediction
{
public:
    explicit CFollowedStation(tides::Station station);

    bool PredictAt(CTime target, StationTide* tide) const override;
    // The station's place, at most 23 characters.
    std::string Place() const;

private:
    // The highs and lows around the last moment asked for, kept while they still surround
    // the next: the clock asks again every minute.
    bool HasExtremesAround(CTime target) const;

    tides::Station m_station;
    mutable std::vector<tides::Extreme> m_extremes;
};

// Loads the reference high tide as LoadReference does; then, while key Station names a tide
// station of the harmonics file that can be read, the record follows it and shows its place.
// Otherwise the record keeps the one-tide model and the stored place. Returns the followed
// station, which must outlive the record's use of it; null for none.
std::unique_ptr<CFollowedStation> LoadTideRecord(const CProfile& profile, CTideClock& clock);
