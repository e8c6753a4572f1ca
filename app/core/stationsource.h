#pragma once

#include "model/tideclock.h"
#include "tides/station.h"

// The clock's record from a real station: next high and low, rising or falling, and the
// water line on the clock's 0 to 375 scale from the level between the neighbouring high and
// low. Its times are the station's instants; local fields come from the process's zone.
class StationTideSource final : public CTideSource
{
public:
    explicit StationTideSource(tides::Station station) : m_station(std::move(station)) {}

    bool Predict(CTideClock& clock) const override;
    const tides::Station& station() const { return m_station; }

private:
    tides::Station m_station;
};

CTime ToCTime(tides::Instant instant);
// Published tables give times to the minute: 7:25:50 is 7:26, 7:25:30 too.
CTime NearestMinute(CTime time);
tides::Instant ToInstant(CTime time);
