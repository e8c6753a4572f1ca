#include "tides/levelwindows.h"

#include <algorithm>
#include <cmath>

namespace tides
{

namespace
{

// The moment in [low, high] where a monotone curve reaches `level`, to the second: the
// first second on the far side. False position with the Illinois step finds it in a few
// evaluations of the curve, where halving the bracket would take fifteen.
Instant crossing(const std::function<double(Instant)>& curve, Instant low, double atLow,
                 Instant high, double atHigh, double level)
{
    double valueLow = atLow - level;
    double valueHigh = atHigh - level;
    const bool belowAtLow = valueLow < 0;
    int sameSide = 0; // which end moved twice running: -1 low, +1 high
    while (high - low > std::chrono::seconds{1}) {
        const double share = valueLow / (valueLow - valueHigh);
        const long long span = (high - low).count();
        // Never the ends themselves, so the bracket always shrinks.
        const long long offset =
            std::clamp<long long>(std::llround(share * static_cast<double>(span)), 1, span - 1);
        const Instant middle = low + std::chrono::seconds{offset};
        const double value = curve(middle) - level;
        if ((value < 0) == belowAtLow) {
            low = middle;
            valueLow = value;
            if (sameSide == -1) {
                valueHigh /= 2;
            }
            sameSide = -1;
        } else {
            high = middle;
            valueHigh = value;
            if (sameSide == 1) {
                valueLow /= 2;
            }
            sameSide = 1;
        }
    }
    return high;
}

// The spans of [from, to) of a state that holds at `from` or not and turns at each change.
std::vector<TimeSpan> spansBetweenChanges(bool holdsAtFrom, const std::vector<Instant>& changes,
                                          Instant from, Instant to)
{
    std::vector<TimeSpan> spans;
    bool holds = holdsAtFrom;
    Instant start = from;
    for (const Instant change : changes) {
        if (holds && start < change) {
            spans.push_back({start, change});
        }
        holds = !holds;
        start = change;
    }
    if (holds && start < to) {
        spans.push_back({start, to});
    }
    return spans;
}

} // namespace

std::vector<TimeSpan> LevelSpans(const std::function<double(Instant)>& curve,
                                 const std::vector<Instant>& turns, double level, LevelSide side,
                                 Instant from, Instant to)
{
    if (to <= from) {
        return {};
    }
    const auto inside = [&](double value) {
        return side == LevelSide::Below ? value < level : value > level;
    };
    std::vector<Instant> points{from};
    for (const Instant turn : turns) {
        if (turn > from && turn < to) {
            points.push_back(turn);
        }
    }
    points.push_back(to);

    const double valueAtFrom = curve(from);
    double valueBefore = valueAtFrom;
    std::vector<Instant> crossings;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const double value = curve(points[i]);
        if (inside(value) != inside(valueBefore)) {
            crossings.push_back(
                crossing(curve, points[i - 1], valueBefore, points[i], value, level));
        }
        valueBefore = value;
    }
    return spansBetweenChanges(inside(valueAtFrom), crossings, from, to);
}

std::vector<TimeSpan> LevelWindows(const Station& station, double level, LevelSide side,
                                   Instant from, Instant to)
{
    std::vector<Instant> turns;
    for (const Extreme& extreme : station.extremes(from, to)) {
        turns.push_back(extreme.time);
    }
    return LevelSpans([&station](Instant time) { return station.level(time); }, turns, level, side,
                      from, to);
}

std::vector<TimeSpan> DaylightSpans(double latitude, double longitude, Instant from, Instant to,
                                    double altitude)
{
    std::vector<Instant> changes;
    for (const SunEvent& event : SunEvents(latitude, longitude, from, to, altitude)) {
        changes.push_back(event.time);
    }
    return spansBetweenChanges(SunUp(from, latitude, longitude, altitude), changes, from, to);
}

std::vector<TimeSpan> CommonSpans(const std::vector<TimeSpan>& first,
                                  const std::vector<TimeSpan>& second)
{
    std::vector<TimeSpan> common;
    auto a = first.begin();
    auto b = second.begin();
    while (a != first.end() && b != second.end()) {
        const Instant start = std::max(a->start, b->start);
        const Instant end = std::min(a->end, b->end);
        if (start < end) {
            common.push_back({start, end});
        }
        if (a->end < b->end) {
            ++a;
        } else {
            ++b;
        }
    }
    return common;
}

} // namespace tides
