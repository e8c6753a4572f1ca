#include "tides/coefficient.h"

#include <cmath>
#include <numbers>

namespace tides
{

namespace
{

constexpr double kDegree = std::numbers::pi / 180.0;
// Half the mean range of equinoctial spring tides at Brest, the coefficient's unit.
constexpr double kUnitMetres = 3.05;

// How a constituent's node factor and nodal angle follow the moon's node.
enum class Nodal { None, M2, K2, L2, M2Inverse, M2K2 };

// Brest's semidiurnal constituents (TICON-4: Hart-Davis, M., Dettmering, D., Seitz, F.
// (2025), TIdal CONstants based on GESLA-4 sea-level records, SEANOE,
// https://doi.org/10.17882/109129, CC BY 4.0; through the Neaps tide database, station
// ticon/brest-822-fra-uhslc_fd): amplitude in metres, Greenwich phase lag in degrees, and the
// Doodson multiples of T (mean solar hour angle + 180°), s, h, p, p′ with the constant angle.
struct Wave {
    double amplitude;
    double phase;
    int s;
    int h;
    int p;
    int perihelion;
    double offset;
    Nodal nodal;
};

constexpr Wave kBrestWaves[] = {
    {2.0509419, 108.917107, -2, 2, 0, 0, 0, Nodal::M2},        // M2
    {0.7488120, 148.201065, 0, 0, 0, 0, 0, Nodal::None},       // S2
    {0.4168897, 90.556831, -3, 2, 1, 0, 0, Nodal::M2},         // N2
    {0.2136150, 145.798508, 0, 2, 0, 0, 0, Nodal::K2},         // K2
    {0.0569432, 72.679855, -4, 2, 2, 0, 0, Nodal::M2},         // 2N2
    {0.0857433, 104.944199, -4, 4, 0, 0, 0, Nodal::M2},        // MU2
    {0.0777742, 86.535652, -3, 4, -1, 0, 0, Nodal::M2},        // NU2
    {0.0638546, 102.883957, -1, 2, -1, 0, 180, Nodal::L2},     // L2
    {0.0417826, 138.430832, 0, -1, 0, 1, 0, Nodal::None},      // T2
    {0.0262807, 75.694130, -1, 0, 1, 0, 180, Nodal::M2},       // LAMBDA2
    {0.0196082, 89.218529, -5, 4, 1, 0, 0, Nodal::M2},         // EP2
    {0.0055436, 156.576675, 0, 1, 0, -1, 180, Nodal::None},    // R2
    {0.0173246, 311.906799, 2, -2, 0, 0, 0, Nodal::M2Inverse}, // 2SM2
    {0.0076774, 174.756012, -2, 4, 0, 0, 0, Nodal::M2K2},      // MKS2
};

double cosDeg(double degrees)
{
    return std::cos(degrees * kDegree);
}

double sinDeg(double degrees)
{
    return std::sin(degrees * kDegree);
}

} // namespace

double BrestSemidiurnalLevel(Instant time)
{
    const double seconds = static_cast<double>(time.time_since_epoch().count());
    // Julian centuries since J2000 (12:00 UTC, 1 January 2000).
    const double t = (seconds / 86400.0 - 10957.5) / 36525.0;
    const double s = 218.3164477 + 481267.88123421 * t;
    const double h = 280.46646 + 36000.76983 * t;
    const double p = 83.3532465 + 4069.0137287 * t;
    const double node = 125.04452 - 1934.136261 * t;
    const double perihelion = 282.93735 + 1.71946 * t;
    const double hourAngle = std::fmod(seconds, 86400.0) / 3600.0 * 15.0 + 180.0;

    const double m2Factor = 1.0004 - 0.0373 * cosDeg(node) + 0.0002 * cosDeg(2 * node);
    const double m2Angle = -2.14 * sinDeg(node);
    const double k2Factor =
        1.0241 + 0.2863 * cosDeg(node) + 0.0083 * cosDeg(2 * node) - 0.0015 * cosDeg(3 * node);
    const double k2Angle =
        -17.74 * sinDeg(node) + 0.68 * sinDeg(2 * node) - 0.04 * sinDeg(3 * node);
    const double l2Cos = 1 - 0.2505 * cosDeg(2 * p) - 0.1102 * cosDeg(2 * p - node) -
                         0.0156 * cosDeg(2 * p - 2 * node) - 0.037 * cosDeg(node);
    const double l2Sin = -0.2505 * sinDeg(2 * p) - 0.1102 * sinDeg(2 * p - node) -
                         0.0156 * sinDeg(2 * p - 2 * node) - 0.037 * sinDeg(node);

    double level = 0;
    for (const Wave& wave : kBrestWaves) {
        double factor = 1;
        double angle = 0;
        switch (wave.nodal) {
        case Nodal::None:
            break;
        case Nodal::M2:
            factor = m2Factor;
            angle = m2Angle;
            break;
        case Nodal::M2Inverse:
            factor = m2Factor;
            angle = -m2Angle;
            break;
        case Nodal::K2:
            factor = k2Factor;
            angle = k2Angle;
            break;
        case Nodal::M2K2:
            factor = m2Factor * k2Factor;
            angle = m2Angle + k2Angle;
            break;
        case Nodal::L2:
            factor = std::hypot(l2Cos, l2Sin);
            angle = std::atan2(l2Sin, l2Cos) / kDegree;
            break;
        }
        const double argument = 2 * hourAngle + wave.s * s + wave.h * h + wave.p * p +
                                wave.perihelion * perihelion + wave.offset + angle - wave.phase;
        level += factor * wave.amplitude * cosDeg(argument);
    }
    return level;
}

int TideCoefficient(Instant time)
{
    using std::chrono::minutes;
    // Brest's semidiurnal highs come every 12 h 25 min or so: the nearest lies within 6 h 30.
    constexpr minutes kReach{390};
    constexpr minutes kStep{10};
    double best = 0;
    minutes bestDistance = kReach + kStep;
    double before = BrestSemidiurnalLevel(time - kReach - kStep);
    double here = BrestSemidiurnalLevel(time - kReach);
    for (minutes offset = -kReach; offset <= kReach; offset += kStep) {
        const double after = BrestSemidiurnalLevel(time + offset + kStep);
        if (here >= before && here > after) {
            // The top of the parabola through the three samples.
            const double curvature = before - 2 * here + after;
            const double shift = curvature < 0 ? 0.5 * (before - after) / curvature : 0;
            const double top = here - 0.25 * (before - after) * shift;
            const minutes distance{std::abs(offset.count())};
            if (distance < bestDistance) {
                bestDistance = distance;
                best = top;
            }
        }
        before = here;
        here = after;
    }
    return static_cast<int>(std::lround(100.0 * best / kUnitMetres));
}

bool InFrance(std::string_view timeZone)
{
    return timeZone == "Europe/Paris";
}

} // namespace tides
