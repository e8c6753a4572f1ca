#pragma once

#include "model/tideclock.h"
#include "platform/ctime.h"
#include "support/zoneguard.h"

#include <cstdint>

// Shared pieces of the display tests: a tide record in a known state.
namespace displaytest
{

// 1993-03-07 09:45:00 UTC, a Sunday morning high tide.
inline constexpr CTime kReference{731497500};
inline constexpr std::int64_t kHalfPeriod = 22350;

// Prediction mode for `elapsed` seconds after the reference high tide, so that every paint's
// Update gives the same state whatever the real clock says.
inline void predictAfterReference(std::int64_t elapsed, const char* place = "Deep Run")
{
    theTideClock.m_bUseNow = FALSE;
    theTideClock.m_strPlace = place;
    theTideClock.m_timeHigh = kReference;
    theTideClock.m_timeTarget = kReference + CTimeSpan(elapsed);
    theTideClock.Update();
}

// High water, falling: the surface at y = 187.
inline void highWater()
{
    predictAfterReference(1);
}

// Low water, rising: the surface at y = 562.
inline void lowWater()
{
    predictAfterReference(kHalfPeriod + 1);
}

} // namespace displaytest
