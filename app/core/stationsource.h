#pragma once

#include "app/core/stationzone.h"
#include "model/tideclock.h"
#include "tides/station.h"

// The clock's record from a real station: next high and low, rising or falling, and the
// water line on the clock's 0 to 375 scale from the level between the neighbouring high and
// low. Its times are the station's instants, told in the station's zone.
class StationTideSource final : public TideSource
{
public:
    explicit StationTideSource(tides::Station station)
        : m_station(std::move(station)), m_zone(m_station.info().timeZone)
    {
    }

    // False, with problem() saying why, for a target outside the years the file covers.
    bool Predict(CTideClock& clock) const override;
    const CalendarZone* Zone() const override { return &m_zone; }
    const tides::Station& station() const { return m_station; }
    const std::string& problem() const { return m_problem; }

private:
    tides::Station m_station;
    StationCalendarZone m_zone;
    mutable std::string m_problem;
};

CTime ToCTime(tides::Instant instant);
tides::Instant ToInstant(CTime time);
