#include "app/core/stationsource.h"

#include <algorithm>
#include <cmath>

namespace
{

// Wide enough to hold a high and a low on either side at a diurnal station with a stand.
constexpr std::chrono::hours kSearch{48};

} // namespace

CTime ToCTime(tides::Instant instant)
{
    return CTime(instant.time_since_epoch().count());
}

tides::Instant ToInstant(CTime time)
{
    return tides::Instant{std::chrono::seconds{time.GetTime()}};
}

bool StationTideSource::Predict(CTideClock& clock) const
{
    const tides::Instant target = ToInstant(clock.m_timeTarget);
    m_problem.clear();
    if (!m_station.covers(target - kSearch, target + kSearch)) {
        m_problem = m_station.yearsCovered();
        return false;
    }
    const auto extremes = m_station.extremes(target - kSearch, target + kSearch);
    const auto after = [target](const tides::Extreme& extreme) { return extreme.time > target; };
    const auto next = std::find_if(extremes.begin(), extremes.end(), after);
    const auto nextOf = [&](bool high) {
        return std::find_if(next, extremes.end(),
                            [high](const tides::Extreme& extreme) { return extreme.high == high; });
    };
    const auto nextHigh = nextOf(true);
    const auto nextLow = nextOf(false);
    const auto lastHigh = std::find_if(std::make_reverse_iterator(next), extremes.rend(),
                                       [](const tides::Extreme& extreme) { return extreme.high; });
    if (next == extremes.begin() || nextHigh == extremes.end() || nextLow == extremes.end() ||
        lastHigh == extremes.rend()) {
        return false;
    }
    const tides::Extreme& previous = *(next - 1);
    const double low = std::min(previous.level, next->level);
    const double high = std::max(previous.level, next->level);
    const double share =
        high > low ? std::clamp((m_station.level(target) - low) / (high - low), 0.0, 1.0) : 0.0;

    clock.m_timeHigh = ToCTime(lastHigh->time);
    clock.m_timeNextHigh = ToCTime(nextHigh->time);
    clock.m_timeNextLow = ToCTime(nextLow->time);
    clock.m_bRising = nextHigh < nextLow ? TRUE : FALSE;
    // As the one-tide model draws it: rising from (260, 562) at low water to (635, 187) at
    // high water, falling back along the same line.
    if (clock.m_bRising) {
        const double p = std::floor(share * kWaterTravel);
        clock.m_dWaterX = 260 + p;
        clock.m_dWaterY = kLowWaterY - p;
    } else {
        const double p = std::floor((1 - share) * kWaterTravel);
        clock.m_dWaterX = 635 - p;
        clock.m_dWaterY = 187 + p;
    }
    return true;
}
