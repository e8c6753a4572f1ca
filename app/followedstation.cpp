#include "followedstation.h"

#include "storedreference.h"

#include "platform/profile.h"
#include "tides/harmonics.h"

#include <algorithm>
#include <chrono>
#include <exception>

namespace
{

// The highs and lows are looked for this far around a moment: enough for the low and high
// on both sides where one tide a day leaves more than half a day between them.
constexpr std::chrono::hours kSearchBefore{48};
constexpr std::chrono::hours kSearchAfter{72};

tides::Instant InstantOf(CTime time)
{
    return tides::Instant{std::chrono::seconds{time.GetTime()}};
}

CTime TimeOf(tides::Instant instant)
{
    return CTime(instant.time_since_epoch().count());
}

// The first extreme of the kind asked for, from `from` on.
auto NextOfKind(std::vector<tides::Extreme>::const_iterator from,
                std::vector<tides::Extreme>::const_iterator end, bool high)
{
    return std::find_if(from, end, [high](const tides::Extreme& e) { return e.high == high; });
}

auto FirstAfter(const std::vector<tides::Extreme>& extremes, CTime target)
{
    return std::upper_bound(extremes.begin(), extremes.end(), InstantOf(target),
                            [](tides::Instant t, const tides::Extreme& e) { return t < e.time; });
}

} // namespace

CFollowedStation::CFollowedStation(tides::Station station) : m_station(std::move(station)) {}

std::string CFollowedStation::Place() const
{
    return tides::placeOfStation(m_station.info().name);
}

bool CFollowedStation::HasExtremesAround(CTime target) const
{
    const auto next = FirstAfter(m_extremes, target);
    return next != m_extremes.begin() &&
           NextOfKind(next, m_extremes.end(), true) != m_extremes.end() &&
           NextOfKind(next, m_extremes.end(), false) != m_extremes.end();
}

bool CFollowedStation::PredictAt(CTime target, StationTide* tide) const
{
    try {
        if (!HasExtremesAround(target)) {
            const tides::Instant at = InstantOf(target);
            m_extremes = m_station.extremes(at - kSearchBefore, at + kSearchAfter);
            if (!HasExtremesAround(target)) {
                return false;
            }
        }
        const auto next = FirstAfter(m_extremes, target);
        const auto last = std::prev(next);
        const double low = std::min(last->level, next->level);
        const double high = std::max(last->level, next->level);
        const double level = m_station.level(InstantOf(target));
        tide->nextHigh = TimeOf(NextOfKind(next, m_extremes.end(), true)->time);
        tide->nextLow = TimeOf(NextOfKind(next, m_extremes.end(), false)->time);
        tide->rising = next->high;
        tide->level = high > low ? (level - low) / (high - low) : 0.5;
        return true;
    } catch (const std::exception&) {
        // A station whose constants cannot be used at this moment has no prediction for it.
        return false;
    }
}

std::unique_ptr<CFollowedStation> LoadTideRecord(const CProfile& profile, CTideClock& clock)
{
    LoadReference(profile, clock);
    clock.m_pStation = nullptr;
    const std::string name = LoadStationName(profile);
    if (name.empty()) {
        // Nothing of the harmonics file is touched for the one-tide model.
        return nullptr;
    }
    std::unique_ptr<CFollowedStation> station;
    try {
        const tides::Harmonics harmonics;
        const tides::StationLookup lookup = harmonics.find(name);
        if (lookup.outcome != tides::StationLookup::Outcome::Found) {
            return nullptr;
        }
        station = std::make_unique<CFollowedStation>(harmonics.station(lookup.station));
    } catch (const std::exception&) {
        // A station that cannot be read leaves the clock to the stored reference.
        return nullptr;
    }
    clock.m_pStation = station.get();
    clock.m_strPlace = station->Place();
    return station;
}
