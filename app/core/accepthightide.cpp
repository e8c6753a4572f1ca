#include "app/core/accepthightide.h"

#include "model/tideclock.h"

#include <utility>

SetHighTideOutcome AcceptHighTide(CTideClock& clock, CProfile& profile, const HighTideEntry& entry)
{
    clock.m_strDate = entry.date;
    clock.m_strTime = entry.time;
    clock.m_nAmPm = entry.amPm;
    // The reference is checked as the one-tide model uses it, whatever the clock follows.
    const TideSource* followed = std::exchange(clock.m_pSource, nullptr);
    if (!clock.SetTimes(FALSE)) {
        clock.m_pSource = followed;
        return clock.m_bOrderError == 1 ? SetHighTideOutcome::OrderError
                                        : SetHighTideOutcome::Invalid;
    }
    clock.m_strPlace = entry.place;
    return StoreReference(profile, entry) ? SetHighTideOutcome::Stored
                                          : SetHighTideOutcome::StoreFailed;
}
