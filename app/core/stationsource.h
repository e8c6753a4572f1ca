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

    // False, with problem() saying why, for a target outside the years the file covers.
    bool Predict(CTideClock& clock) const override;
    const tides::Station& station() const { return m_station; }
    const std::string& problem() const { return m_problem; }

private:
    tides::Station m_station;
    mutable std::string m_problem;
};

CTime ToCTime(tides::Instant instant);
tides::Instant ToInstant(CTime time);
