#include "app/core/tideevents.h"

#include "app/core/stationsource.h"
#include "model/tidecurve.h"
#include "model/tideformat.h"
#include "tides/station.h"

std::vector<TideEvent> TideEvents(const tides::Station& station, CTime from, CTime to)
{
    std::vector<TideEvent> events;
    for (const tides::Extreme& extreme : station.extremes(ToInstant(from), ToInstant(to))) {
        events.push_back({NearestMinute(ToCTime(extreme.time)), extreme.high, extreme.level});
    }
    return events;
}

std::vector<TideEvent> TideEvents(CTime referenceHigh, CTime from, CTime to)
{
    std::vector<TideEvent> events;
    for (const ModelTide& tide : ModelTides(referenceHigh, from, to)) {
        events.push_back({NearestMinute(tide.time), tide.high, std::nullopt});
    }
    return events;
}
