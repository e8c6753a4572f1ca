#pragma once

#include "tides/station.h"

#include <string_view>

namespace tides
{

// The French tide coefficient of a high water: the height of Brest's semidiurnal tide (its
// semidiurnal constituents only) at its high water nearest `time`, above mean sea level, in
// hundredths of 3.05 m, half the mean range of equinoctial spring tides at Brest. It describes
// Brest's tide, and the same number serves every Channel and Atlantic port of France:
// 20 is the smallest neap tide, 45 a mean neap, 70 an average, 95 a mean spring tide, 120
// the largest. Brest's constants are TICON-4's; the astronomy is computed, so any year works.
int TideCoefficient(Instant time);

// The semidiurnal part of Brest's tide about mean sea level, metres.
double BrestSemidiurnalLevel(Instant time);

// Whether a station's time zone is one of metropolitan France, where tide tables give the
// coefficient with each high water.
bool InFrance(std::string_view timeZone);

} // namespace tides
