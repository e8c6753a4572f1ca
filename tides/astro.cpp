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

// Sampled at least this often, so no day or night shorter than this is missed.
constexpr std::chrono::seconds kSunStep{std::chrono::minutes{5}};
// The moon stays up or down for hours; a shorter step only costs time.
constexpr std::chrono::seconds kMoonStep{std::chrono::minutes{10}};
// No altitude changes faster than the Earth turns (0.25° a minute), plus the moon's own
// motion: a body this far from its horizon cannot cross it sooner.
constexpr double kSunDegreesPerSecond = 0.2507 / 60;
constexpr double kMoonDegreesPerSecond = 0.27 / 60;

// The moments in [from, to) where `above` (degrees from the horizon) changes sign, to the
// second: a rise where it turns positive. Far from the horizon it steps as far as the body
// cannot cross it, so a year costs little; near it, every `step`.
template <typename Above>
std::vector<SunEvent> signChanges(Instant from, Instant to, std::chrono::seconds step,
                                  double degreesPerSecond, const Above& above)
{
    std::vector<SunEvent> events;
    Instant before = from;
    double valueBefore = above(before);
    while (before < to) {
        const std::chrono::seconds safe{
            static_cast<long long>(std::abs(valueBefore) / degreesPerSecond)};
        const Instant after = std::min(before + std::max(step, safe), to);
        const double valueAfter = above(after);
        if ((valueBefore > 0) != (valueAfter > 0)) {
            Instant low = before;
            Instant high = after;
            const bool rise = valueAfter > 0;
            while (high - low > std::chrono::seconds{1}) {
                const Instant middle = low + (high - low) / 2;
                if ((above(middle) > 0) == rise) {
                    high = middle;
                } else {
                    low = middle;
                }
            }
            if (high < to) {
                events.push_back({high, rise});
            }
        }
        before = after;
        valueBefore = valueAfter;
    }
    return events;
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

bool SunUp(Instant time, double latitude, double longitude, double altitude)
{
    return SunAltitude(time, latitude, longitude) > altitude;
}

std::vector<SunEvent> SunEvents(double latitude, double longitude, Instant from, Instant to,
                                double altitude)
{
    return signChanges(from, to, kSunStep, kSunDegreesPerSecond, [&](Instant time) {
        return SunAltitude(time, latitude, longitude) - altitude;
    });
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

namespace
{

// Periodic terms of the moon's longitude and distance (Meeus table 47.A, terms of 0.002° and
// more): multiples of D, M, M', F; longitude in 1e-6°, distance in metres.
struct LunarTerm {
    int elongation;
    int sunAnomaly;
    int moonAnomaly;
    int latitude;
    double longitude;
    double distance;
};

constexpr LunarTerm kLunarTerms[] = {
    {0, 0, 1, 0, 6288774, -20905355}, {2, 0, -1, 0, 1274027, -3699111},
    {2, 0, 0, 0, 658314, -2955968},   {0, 0, 2, 0, 213618, -569925},
    {0, 1, 0, 0, -185116, 48888},     {0, 0, 0, 2, -114332, -3149},
    {2, 0, -2, 0, 58793, 246158},     {2, -1, -1, 0, 57066, -152138},
    {2, 0, 1, 0, 53322, -170733},     {2, -1, 0, 0, 45758, -204586},
    {0, 1, -1, 0, -40923, -129620},   {1, 0, 0, 0, -34720, 108743},
    {0, 1, 1, 0, -30383, 104755},     {2, 0, 0, -2, 15327, 10321},
    {0, 0, 1, 2, -12528, 0},          {0, 0, 1, -2, 10980, 79661},
    {4, 0, -1, 0, 10675, -34782},     {0, 0, 3, 0, 10034, -23210},
    {4, 0, -2, 0, 8548, -21636},      {2, 1, -1, 0, -7888, 24208},
    {2, 1, 0, 0, -6766, 30824},       {1, 0, -1, 0, -5163, -8379},
    {1, 1, 0, 0, 4987, -16675},       {2, -1, 1, 0, 4036, -12831},
    {2, 0, 2, 0, 3994, -10445},       {4, 0, 0, 0, 3861, -11650},
    {2, 0, -3, 0, 3665, 14403},       {0, 1, -2, 0, -2689, -7003},
    {2, 0, -1, 2, -2602, 0},          {2, -1, -2, 0, 2390, 10056},
    {1, 0, 1, 0, -2348, 6322},        {2, -2, 0, 0, 2236, -9884},
};

// Periodic terms of the moon's latitude (Meeus table 47.B, terms of 0.0013° and more), 1e-6°.
struct LatitudeTerm {
    int elongation;
    int sunAnomaly;
    int moonAnomaly;
    int latitude;
    double coefficient;
};

constexpr LatitudeTerm kLatitudeTerms[] = {
    {0, 0, 0, 1, 5128122}, {0, 0, 1, 1, 280602},  {0, 0, 1, -1, 277693}, {2, 0, 0, -1, 173237},
    {2, 0, -1, 1, 55413},  {2, 0, -1, -1, 46271}, {2, 0, 0, 1, 32573},   {0, 0, 2, 1, 17198},
    {2, 0, 1, -1, 9266},   {0, 0, 2, -1, 8822},   {2, -1, 0, -1, 8216},  {2, 0, -2, -1, 4324},
    {2, 0, 1, 1, 4200},    {2, 1, 0, -1, -3359},  {2, -1, -1, 1, 2463},  {2, -1, 0, 1, 2211},
    {2, -1, -1, -1, 2065}, {0, 1, -1, -1, -1870}, {4, 0, -1, -1, 1828},  {0, 1, 0, 1, -1794},
    {0, 0, 0, 3, -1749},   {0, 1, -1, 1, -1565},  {1, 0, 0, 1, -1491},   {0, 1, 1, 1, -1475},
    {0, 1, 1, -1, -1410},  {0, 1, 0, -1, -1344},  {1, 0, 0, -1, -1335},
};

struct Ecliptic {
    double longitude; // degrees
    double latitude;  // degrees
    double distance;  // kilometres
};

// Julian centuries of terrestrial time since J2000.
double centuriesTT(Instant time)
{
    return (julianDay(time) + kDeltaTSeconds / 86400.0 - kJ2000) / 36525.0;
}

Ecliptic moonPosition(double t)
{
    const double t2 = t * t;
    const double t3 = t2 * t;
    const double t4 = t3 * t;
    const double meanLongitude =
        218.3164477 + 481267.88123421 * t - 0.0015786 * t2 + t3 / 538841 - t4 / 65194000;
    const double elongation =
        297.8501921 + 445267.1114034 * t - 0.0018819 * t2 + t3 / 545868 - t4 / 113065000;
    const double sunAnomaly = 357.5291092 + 35999.0502909 * t - 0.0001536 * t2 + t3 / 24490000;
    const double moonAnomaly =
        134.9633964 + 477198.8675055 * t + 0.0087414 * t2 + t3 / 69699 - t4 / 14712000;
    const double latitudeArgument =
        93.2720950 + 483202.0175233 * t - 0.0036539 * t2 - t3 / 3526000 + t4 / 863310000;
    const double a1 = 119.75 + 131.849 * t;
    const double a2 = 53.09 + 479264.290 * t;
    const double a3 = 313.45 + 481266.484 * t;
    const double e = 1 - 0.002516 * t - 0.0000074 * t2;
    const auto eccentricity = [e](int multiple) {
        return multiple == 0 ? 1.0 : std::pow(e, std::abs(multiple));
    };

    double longitude =
        3958 * sinDeg(a1) + 1962 * sinDeg(meanLongitude - latitudeArgument) + 318 * sinDeg(a2);
    double distance = 0;
    for (const LunarTerm& term : kLunarTerms) {
        const double argument = term.elongation * elongation + term.sunAnomaly * sunAnomaly +
                                term.moonAnomaly * moonAnomaly + term.latitude * latitudeArgument;
        const double scale = eccentricity(term.sunAnomaly);
        longitude += term.longitude * scale * sinDeg(argument);
        distance += term.distance * scale * cosDeg(argument);
    }
    double latitude = -2235 * sinDeg(meanLongitude) + 382 * sinDeg(a3) +
                      175 * sinDeg(a1 - latitudeArgument) + 175 * sinDeg(a1 + latitudeArgument) +
                      127 * sinDeg(meanLongitude - moonAnomaly) -
                      115 * sinDeg(meanLongitude + moonAnomaly);
    for (const LatitudeTerm& term : kLatitudeTerms) {
        const double argument = term.elongation * elongation + term.sunAnomaly * sunAnomaly +
                                term.moonAnomaly * moonAnomaly + term.latitude * latitudeArgument;
        latitude += term.coefficient * eccentricity(term.sunAnomaly) * sinDeg(argument);
    }
    // Nutation in longitude, its main term, as for the sun.
    const double node = 125.04452 - 1934.136261 * t;
    return {meanLongitude + longitude / 1e6 - 0.00478 * sinDeg(node), latitude / 1e6,
            385000.56 + distance / 1000};
}

// The sun's apparent ecliptic longitude and distance (Meeus ch. 25, as SunAltitude).
Ecliptic sunPosition(double t)
{
    const double meanLongitude = 280.46646 + 36000.76983 * t + 0.0003032 * t * t;
    const double anomaly = 357.52911 + 35999.05029 * t - 0.0001537 * t * t;
    const double centre = (1.914602 - 0.004817 * t - 0.000014 * t * t) * sinDeg(anomaly) +
                          (0.019993 - 0.000101 * t) * sinDeg(2 * anomaly) +
                          0.000289 * sinDeg(3 * anomaly);
    const double eccentricity = 0.016708634 - 0.000042037 * t;
    const double trueAnomaly = anomaly + centre;
    const double radius =
        1.000001018 * (1 - eccentricity * eccentricity) / (1 + eccentricity * cosDeg(trueAnomaly));
    const double node = 125.04 - 1934.136 * t;
    return {meanLongitude + centre - 0.00569 - 0.00478 * sinDeg(node), 0, radius * 149597870.7};
}

constexpr double kEarthRadiusKm = 6378.14;

} // namespace

double MoonAboveHorizon(Instant time, double latitude, double longitude)
{
    const double t = centuriesTT(time);
    const Ecliptic moon = moonPosition(t);
    const double obliquity = 23.439291 - 0.0130042 * t + 0.00256 * cosDeg(125.04 - 1934.136 * t);
    const double rightAscension =
        std::atan2(sinDeg(moon.longitude) * cosDeg(obliquity) -
                       std::tan(moon.latitude * kDegree) * sinDeg(obliquity),
                   cosDeg(moon.longitude)) /
        kDegree;
    const double declination =
        std::asin(sinDeg(moon.latitude) * cosDeg(obliquity) +
                  cosDeg(moon.latitude) * sinDeg(obliquity) * sinDeg(moon.longitude)) /
        kDegree;
    const double day = julianDay(time) - kJ2000;
    const double ut = day / 36525.0;
    const double siderealTime = 280.46061837 + 360.98564736629 * day + 0.000387933 * ut * ut;
    const double hourAngle = siderealTime + longitude - rightAscension;
    const double altitude = std::asin(sinDeg(latitude) * sinDeg(declination) +
                                      cosDeg(latitude) * cosDeg(declination) * cosDeg(hourAngle)) /
                            kDegree;
    // The moon's upper limb touches the horizon, with 34' of refraction, when its geocentric
    // centre stands 0.7275 of its parallax less 34' above it (Meeus ch. 15).
    const double parallax = std::asin(kEarthRadiusKm / moon.distance) / kDegree;
    return altitude - (0.7275 * parallax - 34.0 / 60.0);
}

std::vector<MoonEvent> MoonEvents(double latitude, double longitude, Instant from, Instant to)
{
    return signChanges(from, to, kMoonStep, kMoonDegreesPerSecond,
                       [&](Instant time) { return MoonAboveHorizon(time, latitude, longitude); });
}

double MoonIlluminatedFraction(Instant time)
{
    const double t = centuriesTT(time);
    const Ecliptic moon = moonPosition(t);
    const Ecliptic sun = sunPosition(t);
    const double elongation =
        std::acos(cosDeg(moon.latitude) * cosDeg(moon.longitude - sun.longitude));
    const double phaseAngle = std::atan2(sun.distance * std::sin(elongation),
                                         moon.distance - sun.distance * std::cos(elongation));
    return (1 + std::cos(phaseAngle)) / 2;
}

} // namespace tides
