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
// Civil twilight ends when the sun's centre stands 6° below the horizon.
inline constexpr double kCivilTwilightAltitude = -6.0;

struct SunEvent {
    Instant time;
    bool rise = true;
};

// Every sunrise and sunset in [from, to), in time order, to the second. Under polar day or
// night there are none: SunUp tells which. `altitude` moves the horizon, e.g. to the end of
// civil twilight.
std::vector<SunEvent> SunEvents(double latitude, double longitude, Instant from, Instant to,
                                double altitude = kSunriseAltitude);
bool SunUp(Instant time, double latitude, double longitude, double altitude = kSunriseAltitude);

// The moon's geocentric altitude above its rising altitude at a place and moment, in degrees:
// positive while it is up (its upper limb above the horizon, with the standard refraction).
// Its position from Meeus ch. 47's main periodic terms (within a few hundredths of a degree).
double MoonAboveHorizon(Instant time, double latitude, double longitude);

// Every moonrise and moonset in [from, to), in time order, to the second; a day may have none
// of either, since the moon comes back about 50 minutes later each day.
using MoonEvent = SunEvent;
std::vector<MoonEvent> MoonEvents(double latitude, double longitude, Instant from, Instant to);

// The share of the moon's disc that is lit, 0 at new moon to 1 at full moon.
double MoonIlluminatedFraction(Instant time);

enum class MoonQuarter { New, FirstQuarter, Full, LastQuarter };

struct MoonPhase {
    Instant time;
    MoonQuarter quarter = MoonQuarter::New;
};

// Every new moon, first quarter, full moon and last quarter in [from, to), in time order
// (Meeus ch. 49 with its periodic terms: within a minute or two).
std::vector<MoonPhase> MoonPhases(Instant from, Instant to);

} // namespace tides
