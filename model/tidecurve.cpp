#include "tidecurve.h"

#include "tideclock.h"

namespace
{

// The part of the range risen after fraction f of a half period.
double twelfthsRisen(double f)
{
    switch (static_cast<int>(6.0 * f)) {
    case 0:
        return 0.5 * f;
    case 1:
        return f - 1.0 / 12.0;
    case 2:
    case 3:
        return 1.5 * f - 0.25;
    case 4:
        return f + 1.0 / 12.0;
    default:
        return 0.5 * f + 0.5;
    }
}

} // namespace

namespace
{

// Whole half periods from the reference to `time`, rounded down, and the seconds beyond.
std::int64_t halvesBefore(std::int64_t seconds)
{
    const std::int64_t halves = seconds / kHalfPeriodSeconds;
    return seconds % kHalfPeriodSeconds < 0 ? halves - 1 : halves;
}

bool even(std::int64_t value)
{
    return value % 2 == 0;
}

} // namespace

double TwelfthsLevel(CTime high, CTime time)
{
    const std::int64_t elapsed = (time - high).GetTotalSeconds();
    const std::int64_t half = halvesBefore(elapsed);
    const double f = static_cast<double>(elapsed - half * kHalfPeriodSeconds) / kHalfPeriodSeconds;
    // Even halves fall from a high, odd ones rise from a low.
    return even(half) ? 1.0 - twelfthsRisen(f) : twelfthsRisen(f);
}

std::vector<ModelTide> ModelTides(CTime high, CTime from, CTime to)
{
    std::vector<ModelTide> tides;
    // The first turn at or after `from`.
    const std::int64_t since = (from - high).GetTotalSeconds();
    std::int64_t step = halvesBefore(since);
    if (step * kHalfPeriodSeconds < since) {
        ++step;
    }
    for (CTime time = high + CTimeSpan(kHalfPeriodSeconds) * step; time < to;
         time = high + CTimeSpan(kHalfPeriodSeconds) * ++step) {
        tides.push_back({time, even(step)});
    }
    return tides;
}
