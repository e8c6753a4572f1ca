#pragma once

#include "tides/station.h"

#include <vector>

namespace tides
{

// The sun's altitude above the horizon at a place and moment, in degrees, for its centre and
// without refraction (low-precision solar coordinates, Meeus, Astronomical Algorithms ch. 25).
double SunAltitude(Instant time, double latitude, double longitude);

// The sun rises or sets when its centre stands 50' below the horizon: half its disc and the
// standard refraction.
inline constexpr double kSunriseAltitude = -50.0 / 60.0;

struct SunEvent {
    Instant time;
    bool rise = true;
};

// Every sunrise and sunset in [from, to), in time order, to the second. Under polar day or
// night there are none: SunUp tells which.
std::vector<SunEvent> SunEvents(double latitude, double longitude, Instant from, Instant to);
bool SunUp(Instant time, double latitude, double longitude);

enum class MoonQuarter { New, FirstQuarter, Full, LastQuarter };

struct MoonPhase {
    Instant time;
    MoonQuarter quarter = MoonQuarter::New;
};

// Every new moon, first quarter, full moon and last quarter in [from, to), in time order
// (Meeus ch. 49 with its periodic terms: within a minute or two).
std::vector<MoonPhase> MoonPhases(Instant from, Instant to);

} // namespace tides
