#include "tides/tideperiods.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace tides
{

namespace
{

// The age of the tide lies within these bounds nearly everywhere.
constexpr std::chrono::hours kBeforePhase{24};
constexpr std::chrono::hours kAfterPhase{96};

} // namespace

std::vector<TidePeriodMark> TidePeriodMarks(const std::vector<Extreme>& extremes,
                                            const std::vector<MoonPhase>& phases)
{
    std::vector<TidePeriodMark> marks;
    if (extremes.size() < 2) {
        return marks;
    }
    for (const MoonPhase& phase : phases) {
        const Instant first = phase.time - kBeforePhase;
        const Instant last = phase.time + kAfterPhase;
        if (extremes.front().time > first || extremes.back().time < last) {
            continue;
        }
        const bool spring = phase.quarter == MoonQuarter::New || phase.quarter == MoonQuarter::Full;
        std::optional<TidePeriodMark> best;
        for (std::size_t i = 0; i + 1 < extremes.size(); ++i) {
            const Extreme& one = extremes[i];
            const Extreme& next = extremes[i + 1];
            if (one.high == next.high || one.time < first || next.time > last) {
                continue;
            }
            const double range = std::abs(one.level - next.level);
            if (!best || (spring ? range > best->range : range < best->range)) {
                best = TidePeriodMark{one.high ? one.time : next.time,
                                      spring ? TidePeriod::Spring : TidePeriod::Neap, phase.time,
                                      phase.quarter, range};
            }
        }
        if (best) {
            marks.push_back(*best);
        }
    }
    return marks;
}

std::vector<TidePeriodMark> TidePeriodMarks(const Station& station, Instant from, Instant to)
{
    // Not beyond the years the station's tables cover: marks there are left out.
    using namespace std::chrono;
    const StationInfo& info = station.info();
    const Instant firstMoment{sys_days{year{info.firstYear} / January / 1}};
    const Instant lastMoment{sys_days{year{info.lastYear + 1} / January / 1} - seconds{1}};
    const Instant wideFrom = std::max(from - kAfterPhase - kBeforePhase, firstMoment);
    const Instant wideTo = std::min(to + kBeforePhase + kAfterPhase, lastMoment);
    if (wideTo <= wideFrom) {
        return {};
    }
    std::vector<TidePeriodMark> marks;
    for (const TidePeriodMark& mark :
         TidePeriodMarks(station.extremes(wideFrom, wideTo),
                         MoonPhases(from - kAfterPhase, to + kBeforePhase))) {
        if (mark.time >= from && mark.time < to) {
            marks.push_back(mark);
        }
    }
    return marks;
}

} // namespace tides
