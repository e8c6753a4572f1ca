#include "accepthightide.h"

#include "model/tideclock.h"

SetHighTideOutcome AcceptHighTide(CTideClock& clock, CProfile& profile, const HighTideEntry& entry)
{
    clock.m_strDate = entry.date;
    clock.m_strTime = entry.time;
    clock.m_nAmPm = entry.amPm;
    if (!clock.SetTimes(FALSE)) {
        return clock.m_bOrderError == 1 ? SetHighTideOutcome::OrderError
                                        : SetHighTideOutcome::Invalid;
    }
    clock.m_strPlace = entry.place;
    return StoreReference(profile, entry) ? SetHighTideOutcome::Stored
                                          : SetHighTideOutcome::StoreFailed;
}
