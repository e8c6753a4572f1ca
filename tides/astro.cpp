/*
 * Works out when the sun rises and sets at a place and when the moon reaches its quarters. Times
 * enter as Instant, become Julian days in double for the arithmetic and come back rounded to the
 * second. For the sun, SunAltitude gives the height at one moment; SunEvents samples it and
 * narrows each change of side down to a second. For the moon, phaseTime gives the moment of one
 * numbered quarter directly, and MoonPhases counts through the quarters until it leaves the range.
 */
#include "tides/astro.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>

namespace tides
{

namespace
{

constexpr double kDegree = std::numbers::pi / 180.0;
constexpr double kUnixEpochJulianDay = 2440587.5;
constexpr double kJ2000 = 2451545.0;
// Terrestrial minus universal time around the 2020s; a minute off moves a quarter by a minute.
constexpr double kDeltaTSeconds = 69.0;

// A double near 2.45 million days resolves about 40 microseconds, so a whole second survives the
// trip back through fromJulianDay.
double julianDay(Instant time)
{
    return static_cast<double>(time.time_since_epoch().count()) / 86400.0 + kUnixEpochJulianDay;
}

Instant fromJulianDay(double julianDay)
{
    return Instant{std::chrono::seconds{std::llround((julianDay - kUnixEpochJulianDay) * 86400.0)}};
}

double sinDeg(double degrees)
{
    return std::sin(degrees * kDegree);
}

double cosDeg(double degrees)
{
    return std::cos(degrees * kDegree);
}

// Sampled often enough that no day or night shorter than this is missed.
constexpr std::chrono::seconds kSunStep{std::chrono::minutes{5}};

// SunEvents and SunUp both judge by this sign, so they share one threshold: above zero is up, and
// exactly zero counts as down.
double aboveRiseAltitude(Instant time, double latitude, double longitude)
{
    return SunAltitude(time, latitude, longitude) - kSunriseAltitude;
}

} // namespace

// Finds where the sun stands among the stars, then turns that by the sidereal time and the
// longitude, east positive, into a height. Angles are left unreduced: they only pass through sines
// and cosines, where whole turns drop out.
double SunAltitude(Instant time, double latitude, double longitude)
{
    const double day = julianDay(time) - kJ2000;
    const double t = day / 36525.0;
    const double meanLongitude = 280.46646 + 36000.76983 * t + 0.0003032 * t * t;
    const double anomaly = 357.52911 + 35999.05029 * t - 0.0001537 * t * t;
    const double centre = (1.914602 - 0.004817 * t - 0.000014 * t * t) * sinDeg(anomaly) +
                          (0.019993 - 0.000101 * t) * sinDeg(2 * anomaly) +
                          0.000289 * sinDeg(3 * anomaly);
    const double node = 125.04 - 1934.136 * t;
    const double longitudeApparent = meanLongitude + centre - 0.00569 - 0.00478 * sinDeg(node);
    const double obliquity = 23.439291 - 0.0130042 * t + 0.00256 * cosDeg(node);
    // atan2 keeps the quadrant, which a plain arctangent of the quotient would lose for half of
    // the year.
    const double rightAscension =
        std::atan2(cosDeg(obliquity) * sinDeg(longitudeApparent), cosDeg(longitudeApparent)) /
        kDegree;
    const double declination = std::asin(sinDeg(obliquity) * sinDeg(longitudeApparent)) / kDegree;
    const double siderealTime = 280.46061837 + 360.98564736629 * day + 0.000387933 * t * t;
    const double hourAngle = siderealTime + longitude - rightAscension;
    const double altitude = std::asin(sinDeg(latitude) * sinDeg(declination) +
                                      cosDeg(latitude) * cosDeg(declination) * cosDeg(hourAngle));
    return altitude / kDegree;
}

bool SunUp(Instant time, double latitude, double longitude)
{
    return aboveRiseAltitude(time, latitude, longitude) > 0;
}

// Walks from `from` in steps of kSunStep, the last one cut short at `to`, and compares whether the
// sun is up at both ends of each. An empty or reversed range skips the loop and gives no events.
std::vector<SunEvent> SunEvents(double latitude, double longitude, Instant from, Instant to)
{
    std::vector<SunEvent> events;
    Instant before = from;
    double altitudeBefore = aboveRiseAltitude(before, latitude, longitude);
    while (before < to) {
        const Instant after = std::min(before + kSunStep, to);
        const double altitudeAfter = aboveRiseAltitude(after, latitude, longitude);
        if ((altitudeBefore > 0) != (altitudeAfter > 0)) {
            Instant low = before;
            Instant high = after;
            const bool rise = altitudeAfter > 0;
            // Keeps the old side at low and the new side at high. A full step of 300 seconds takes
            // nine halvings: 150, 75, then at most 38, 19, 10, 5, 3, 2, 1. high ends on the new
            // side, so SunUp is already true at a sunrise's time.
            while (high - low > std::chrono::seconds{1}) {
                const Instant middle = low + (high - low) / 2;
                if ((aboveRiseAltitude(middle, latitude, longitude) > 0) == rise) {
                    high = middle;
                } else {
                    low = middle;
                }
            }
            // The last step is measured at `to` itself, so a change may settle there, and `to` is
            // outside the range.
            if (high < to) {
                events.push_back({high, rise});
            }
        }
        before = after;
        altitudeBefore = altitudeAfter;
    }
    return events;
}

namespace
{

// The periodic terms of one phase, in days (Meeus table 49.A): the coefficient and the
// multiples of M' (moon's anomaly), M (sun's anomaly), F (argument of latitude), and the power
// of E that scales it; the last row is Ω's.
struct PhaseTerm {
    // Days the term adds at its peak: the row {0.17241, 0, 1, 0, 1} gives 0.17241 * E * sin(M),
    // about 4.1 hours at most either way.
    double coefficient;
    int moonAnomaly;
    int sunAnomaly;
    int latitude;
    int eccentricity;
};

constexpr PhaseTerm kNewMoonTerms[] = {
    {-0.40720, 1, 0, 0, 0},   {0.17241, 0, 1, 0, 1},   {0.01608, 2, 0, 0, 0},
    {0.01039, 0, 0, 2, 0},    {0.00739, 1, -1, 0, 1},  {-0.00514, 1, 1, 0, 1},
    {0.00208, 0, 2, 0, 2},    {-0.00111, 1, 0, -2, 0}, {-0.00057, 1, 0, 2, 0},
    {0.00056, 2, 1, 0, 1},    {-0.00042, 3, 0, 0, 0},  {0.00042, 0, 1, 2, 1},
    {0.00038, 0, 1, -2, 1},   {-0.00024, 2, -1, 0, 1}, {-0.00007, 1, 2, 0, 0},
    {0.00004, 2, 0, -2, 0},   {0.00004, 0, 3, 0, 0},   {0.00003, 1, 1, -2, 0},
    {0.00003, 2, 0, 2, 0},    {-0.00003, 1, 1, 2, 0},  {0.00003, 1, -1, 2, 0},
    {-0.00002, 1, -1, -2, 0}, {-0.00002, 3, 1, 0, 0},  {0.00002, 4, 0, 0, 0},
};
constexpr double kNewMoonNode = -0.00017;

constexpr PhaseTerm kFullMoonTerms[] = {
    {-0.40614, 1, 0, 0, 0},   {0.17302, 0, 1, 0, 1},   {0.01614, 2, 0, 0, 0},
    {0.01043, 0, 0, 2, 0},    {0.00734, 1, -1, 0, 1},  {-0.00515, 1, 1, 0, 1},
    {0.00209, 0, 2, 0, 2},    {-0.00111, 1, 0, -2, 0}, {-0.00057, 1, 0, 2, 0},
    {0.00056, 2, 1, 0, 1},    {-0.00042, 3, 0, 0, 0},  {0.00042, 0, 1, 2, 1},
    {0.00038, 0, 1, -2, 1},   {-0.00024, 2, -1, 0, 1}, {-0.00007, 1, 2, 0, 0},
    {0.00004, 2, 0, -2, 0},   {0.00004, 0, 3, 0, 0},   {0.00003, 1, 1, -2, 0},
    {0.00003, 2, 0, 2, 0},    {-0.00003, 1, 1, 2, 0},  {0.00003, 1, -1, 2, 0},
    {-0.00002, 1, -1, -2, 0}, {-0.00002, 3, 1, 0, 0},  {0.00002, 4, 0, 0, 0},
};
constexpr double kFullMoonNode = -0.00017;

// First and last quarter share this table; what sets them apart is the correction w in phaseTime,
// added for one and taken off for the other.
constexpr PhaseTerm kQuarterTerms[] = {
    {-0.62801, 1, 0, 0, 0},   {0.17172, 0, 1, 0, 1},   {-0.01183, 1, 1, 0, 1},
    {0.00862, 2, 0, 0, 0},    {0.00804, 0, 0, 2, 0},   {0.00454, 1, -1, 0, 1},
    {0.00204, 0, 2, 0, 2},    {-0.00180, 1, 0, -2, 0}, {-0.00070, 1, 0, 2, 0},
    {-0.00040, 3, 0, 0, 0},   {-0.00034, 2, -1, 0, 1}, {0.00032, 0, 1, 2, 1},
    {0.00032, 0, 1, -2, 1},   {-0.00028, 1, 2, 0, 2},  {0.00027, 2, 1, 0, 1},
    {-0.00005, 1, -1, -2, 0}, {0.00004, 2, 0, 2, 0},   {-0.00004, 1, 1, 2, 0},
    {0.00004, 1, -2, 0, 0},   {0.00003, 1, 1, -2, 0},  {0.00003, 0, 3, 0, 0},
    {0.00002, 2, 0, -2, 0},   {0.00002, 1, -1, 2, 0},  {-0.00002, 3, 1, 0, 0},
};
constexpr double kQuarterNode = -0.00017;

// The moment of lunation k's phase (k whole for new moon, + 0.25, 0.5, 0.75 for the others).
Instant phaseTime(double k, MoonQuarter quarter)
{
    // Centuries since lunation 0, at 1236.85 lunations to each; a negative k reaches the phases
    // before it.
    const double t = k / 1236.85;
    const double t2 = t * t;
    const double t3 = t2 * t;
    const double t4 = t3 * t;
    double jde =
        2451550.09766 + 29.530588861 * k + 0.00015437 * t2 - 0.000000150 * t3 + 0.00000000073 * t4;
    const double e = 1 - 0.002516 * t - 0.0000074 * t2;
    const double sunAnomaly = 2.5534 + 29.10535670 * k - 0.0000014 * t2 - 0.00000011 * t3;
    const double moonAnomaly =
        201.5643 + 385.81693528 * k + 0.0107582 * t2 + 0.00001238 * t3 - 0.000000058 * t4;
    const double latitude =
        160.7108 + 390.67050284 * k - 0.0016118 * t2 - 0.00000227 * t3 + 0.000000011 * t4;
    const double node = 124.7746 - 1.56375588 * k + 0.0020672 * t2 + 0.00000215 * t3;

    std::span<const PhaseTerm> terms = kQuarterTerms;
    double nodeTerm = kQuarterNode;
    if (quarter == MoonQuarter::New) {
        terms = kNewMoonTerms;
        nodeTerm = kNewMoonNode;
    } else if (quarter == MoonQuarter::Full) {
        terms = kFullMoonTerms;
        nodeTerm = kFullMoonNode;
    }
    for (const PhaseTerm& term : terms) {
        const double argument = term.moonAnomaly * moonAnomaly + term.sunAnomaly * sunAnomaly +
                                term.latitude * latitude;
        jde += term.coefficient * std::pow(e, term.eccentricity) * sinDeg(argument);
    }
    jde += nodeTerm * sinDeg(node);
    if (quarter == MoonQuarter::FirstQuarter || quarter == MoonQuarter::LastQuarter) {
        const double w =
            0.00306 - 0.00038 * e * cosDeg(sunAnomaly) + 0.00026 * cosDeg(moonAnomaly) -
            0.00002 * cosDeg(moonAnomaly - sunAnomaly) +
            0.00002 * cosDeg(moonAnomaly + sunAnomaly) + 0.00002 * cosDeg(2 * latitude);
        jde += quarter == MoonQuarter::FirstQuarter ? w : -w;
    }
    // The series runs in terrestrial time, which is ahead, so the difference comes off before the
    // result becomes an Instant.
    return fromJulianDay(jde - kDeltaTSeconds / 86400.0);
}

} // namespace

// Relies on the enumerators running New, FirstQuarter, Full, LastQuarter from 0: the same counter
// is cast to the kind and, times 0.25, added to k. The moments come in rising order, so the first
// at or past `to` ends the search.
std::vector<MoonPhase> MoonPhases(Instant from, Instant to)
{
    constexpr double kSynodicMonth = 29.530588861;
    // Lunation 0 is the new moon of 6 January 2000; start one lunation early to miss none.
    const double first = std::floor((julianDay(from) - 2451550.09766) / kSynodicMonth) - 1;
    std::vector<MoonPhase> phases;
    for (double k = first;; k += 1) {
        for (int quarter = 0; quarter < 4; ++quarter) {
            const auto kind = static_cast<MoonQuarter>(quarter);
            const Instant time = phaseTime(k + quarter * 0.25, kind);
            if (time >= to) {
                return phases;
            }
            if (time >= from) {
                phases.push_back({time, kind});
            }
        }
    }
}

} // namespace tides
