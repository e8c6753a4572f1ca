#include "app/core/tideevents.h"

#include "app/core/stationsource.h"
#include "model/tideclock.h"
#include "tides/station.h"

std::vector<TideEvent> TideEvents(const tides::Station& station, CTime from, CTime to)
{
    std::vector<TideEvent> events;
    for (const tides::Extreme& extreme : station.extremes(ToInstant(from), ToInstant(to))) {
        events.push_back({ToCTime(extreme.time), extreme.high, extreme.level});
    }
    return events;
}

std::vector<TideEvent> TideEvents(CTime referenceHigh, CTime from, CTime to)
{
    std::vector<TideEvent> events;
    const std::int64_t since = (from - referenceHigh).GetTotalSeconds();
    std::int64_t step = since <= 0 ? 0 : (since + kHalfPeriodSeconds - 1) / kHalfPeriodSeconds;
    for (CTime time = referenceHigh + CTimeSpan(kHalfPeriodSeconds) * step; time < to;
         time = referenceHigh + CTimeSpan(kHalfPeriodSeconds) * ++step) {
        events.push_back({time, step % 2 == 0, std::nullopt});
    }
    return events;
}
