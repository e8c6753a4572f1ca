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

double TwelfthsLevel(CTime high, CTime time)
{
    const std::int64_t elapsed = (time - high).GetTotalSeconds();
    if (elapsed <= 0) {
        return 1.0;
    }
    const std::int64_t half = elapsed / kHalfPeriodSeconds;
    const double f = static_cast<double>(elapsed % kHalfPeriodSeconds) / kHalfPeriodSeconds;
    // Even halves fall from a high, odd ones rise from a low.
    return half % 2 == 0 ? 1.0 - twelfthsRisen(f) : twelfthsRisen(f);
}

std::vector<ModelTide> ModelTides(CTime high, CTime from, CTime to)
{
    std::vector<ModelTide> tides;
    const std::int64_t since = (from - high).GetTotalSeconds();
    std::int64_t step = since <= 0 ? 0 : (since + kHalfPeriodSeconds - 1) / kHalfPeriodSeconds;
    for (CTime time = high + CTimeSpan(kHalfPeriodSeconds) * step; time < to;
         time = high + CTimeSpan(kHalfPeriodSeconds) * ++step) {
        tides.push_back({time, step % 2 == 0});
    }
    return tides;
}
