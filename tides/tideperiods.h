#pragma once

#include "tides/astro.h"
#include "tides/station.h"

#include <vector>

namespace tides
{

enum class TidePeriod { Spring, Neap };

// The peak of a spring tide (the largest range of the station's own water within a day before
// and four days after a new or full moon) or of a neap tide (the smallest range near a first
// or last quarter). The age of the tide is the time from the moon's phase to the peak.
struct TidePeriodMark {
    Instant time; // the high water that opens the largest (smallest) range
    TidePeriod period = TidePeriod::Spring;
    Instant phase;    // the moon's phase it follows
    MoonQuarter quarter = MoonQuarter::New;
    double range = 0; // metres, from that high water to the next low or from the low before
};

// From every high and low water of a stretch (in time order) and the moon's phases: one mark
// for each phase whose whole search span the extremes cover.
std::vector<TidePeriodMark> TidePeriodMarks(const std::vector<Extreme>& extremes,
                                            const std::vector<MoonPhase>& phases);

// The marks whose peak lies in [from, to) at a station. Throws HarmonicsError where the
// station cannot predict.
std::vector<TidePeriodMark> TidePeriodMarks(const Station& station, Instant from, Instant to);

} // namespace tides
