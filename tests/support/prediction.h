#pragma once

#include "model/tideclock.h"

// The result members of a tide record, to show that a refused prediction leaves them alone.
struct Prediction {
    CTime nextHigh;
    CTime nextLow;
    BOOL rising = FALSE;
    double waterX = 0.0;
    double waterY = 0.0;
    bool operator==(const Prediction&) const = default;
};

inline Prediction predictionOf(const CTideClock& clock)
{
    return {clock.m_timeNextHigh, clock.m_timeNextLow, clock.m_bRising, clock.m_dWaterX,
            clock.m_dWaterY};
}
