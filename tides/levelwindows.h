#pragma once

#include "tides/astro.h"
#include "tides/station.h"

#include <functional>
#include <vector>

namespace tides
{

// A stretch of time, start included, end excluded.
struct TimeSpan {
    Instant start;
    Instant end;
};

enum class LevelSide { Below, Above };

// The spans of [from, to) when a curve stands below (or above) `level`, cut at from and to,
// to the second. `turns` holds every turning point of the curve in [from, to), in time order:
// between two of them the curve is monotone, so it crosses a level once at most.
std::vector<TimeSpan> LevelSpans(const std::function<double(Instant)>& curve,
                                 const std::vector<Instant>& turns, double level, LevelSide side,
                                 Instant from, Instant to);

// The same for a station's water, the level in metres above its chart datum. Throws
// HarmonicsError where the station cannot predict.
std::vector<TimeSpan> LevelWindows(const Station& station, double level, LevelSide side,
                                   Instant from, Instant to);

// The spans of [from, to) when the sun's centre stands above `altitude` at a place
// (kSunriseAltitude: from sunrise to sunset; kCivilTwilightAltitude: civil twilight too).
std::vector<TimeSpan> DaylightSpans(double latitude, double longitude, Instant from, Instant to,
                                    double altitude = kSunriseAltitude);

// The parts common to two lists of spans, each in time order and not overlapping.
std::vector<TimeSpan> CommonSpans(const std::vector<TimeSpan>& first,
                                  const std::vector<TimeSpan>& second);

} // namespace tides
