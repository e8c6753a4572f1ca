#include "tides/referencemodel.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>

namespace tides
{

namespace
{

constexpr double kDay = 86400;
// Half the width of the New Year blend: a day in all, far wider than the jump it smooths.
constexpr double kBlendHalfWidth = kDay / 2;
// The slope is sampled every five minutes: well under a quarter of the shortest period of
// any constituent that matters, so no turning point two samples apart is missed.
constexpr double kSampleStep = 300;
// Samples per stretch computed by rotating each constituent from one exact start.
constexpr std::size_t kStretch = 288;
// Turning points are refined to well under a second.
constexpr double kTurnPrecision = 0.05;

int yearOf(double seconds)
{
    using namespace std::chrono;
    const sys_days day{days{static_cast<long long>(std::floor(seconds / kDay))}};
    return static_cast<int>(year_month_day{day}.year());
}

double startOfYear(int year)
{
    using namespace std::chrono;
    const sys_days day{std::chrono::year{year} / January / 1};
    return static_cast<double>(day.time_since_epoch().count()) * kDay;
}

double middleOfYear(int year)
{
    return (startOfYear(year) + startOfYear(year + 1)) / 2;
}

double wrappedAngle(double radians)
{
    return std::remainder(radians, 2 * std::numbers::pi);
}

} // namespace

ReferenceModel::ReferenceModel(StationInfo info, double datum, int firstYear,
                               std::vector<Constituent> constituents, NodalTables tables)
    : StationModel(std::move(info)), m_datum(datum), m_tables(tables), m_firstYear(firstYear),
      m_lastYear(firstYear), m_constituents(std::move(constituents))
{
    if (!m_constituents.empty()) {
        m_lastYear = firstYear + static_cast<int>(m_constituents.front().nodeFactor.size()) - 1;
    }
    m_speed.reserve(m_constituents.size());
    for (const Constituent& constituent : m_constituents) {
        m_speed.push_back(constituent.speed);
    }
}

ReferenceModel::YearTerms ReferenceModel::yearlyTerms(int year) const
{
    YearTerms terms;
    terms.year = year;
    terms.start = startOfYear(year);
    terms.middle = terms.start;
    terms.speed = m_speed;
    terms.amplitudeRate.assign(m_constituents.size(), 0.0);
    const auto index = static_cast<std::size_t>(year - m_firstYear);
    for (const Constituent& constituent : m_constituents) {
        terms.amplitude.push_back(constituent.nodeFactor[index] * constituent.amplitude);
        terms.phase.push_back(constituent.equilibrium[index] - constituent.phase);
    }
    return terms;
}

const ReferenceModel::YearTerms& ReferenceModel::terms(int year) const
{
    YearTerms& slot = m_terms[static_cast<std::size_t>(year & 1)];
    if (slot.year == year && !slot.amplitude.empty()) {
        return slot;
    }
    // The neighbouring year of a blend at either end of the file's years carries the nearest
    // year on; the station refuses any moment outside them.
    const int clamped = std::clamp(year, m_firstYear, m_lastYear);
    if (m_tables == NodalTables::Yearly || clamped != year || year == m_lastYear) {
        slot = yearlyTerms(clamped);
        slot.year = year;
        return slot;
    }
    // From this mid-year to the next, node factor and nodal phase move linearly: both years'
    // terms advance at the same speed, so the gap between their phases is a constant to spread
    // over the span.
    const YearTerms from = yearlyTerms(year);
    const YearTerms to = yearlyTerms(year + 1);
    const double middle = middleOfYear(year);
    const double span = middleOfYear(year + 1) - middle;
    slot = from;
    slot.middle = middle;
    for (std::size_t i = 0; i < m_speed.size(); ++i) {
        const double gap =
            wrappedAngle(to.phase[i] - m_speed[i] * (to.start - from.start) - from.phase[i]);
        slot.speed[i] = m_speed[i] + gap / span;
        slot.phase[i] = from.phase[i] - gap / span * (middle - from.start);
        slot.amplitudeRate[i] = (to.amplitude[i] - from.amplitude[i]) / span;
    }
    return slot;
}

double ReferenceModel::sum(const YearTerms& terms, double seconds) const
{
    const double elapsed = seconds - terms.start;
    const double sinceMiddle = seconds - terms.middle;
    double level = m_datum;
    for (std::size_t i = 0; i < m_speed.size(); ++i) {
        const double amplitude = terms.amplitude[i] + terms.amplitudeRate[i] * sinceMiddle;
        level += amplitude * std::cos(terms.speed[i] * elapsed + terms.phase[i]);
    }
    return level;
}

double ReferenceModel::sumSlope(const YearTerms& terms, double seconds) const
{
    const double elapsed = seconds - terms.start;
    const double sinceMiddle = seconds - terms.middle;
    double slope = 0;
    for (std::size_t i = 0; i < m_speed.size(); ++i) {
        const double amplitude = terms.amplitude[i] + terms.amplitudeRate[i] * sinceMiddle;
        const double angle = terms.speed[i] * elapsed + terms.phase[i];
        slope +=
            terms.amplitudeRate[i] * std::cos(angle) - amplitude * terms.speed[i] * std::sin(angle);
    }
    return slope;
}

ReferenceModel::Blend ReferenceModel::blendAt(double seconds) const
{
    const int year = yearOf(seconds);
    if (m_tables == NodalTables::BetweenMidYears) {
        // The span from the middle of a year to the next one's, with no blend.
        return {seconds < middleOfYear(year) ? year - 1 : year, 0, 0};
    }
    const double sinceNewYear = seconds - startOfYear(year);
    const double untilNewYear = startOfYear(year + 1) - seconds;
    double across;
    int earlier;
    if (sinceNewYear < kBlendHalfWidth) {
        earlier = year - 1;
        across = (kBlendHalfWidth + sinceNewYear) / (2 * kBlendHalfWidth);
    } else if (untilNewYear <= kBlendHalfWidth) {
        earlier = year;
        across = (kBlendHalfWidth - untilNewYear) / (2 * kBlendHalfWidth);
    } else {
        return {year, 0, 0};
    }
    // A smooth step, so the blended curve keeps a continuous slope.
    return {earlier, across * across * (3 - 2 * across),
            6 * across * (1 - across) / (2 * kBlendHalfWidth)};
}

double ReferenceModel::levelAt(double seconds) const
{
    const Blend blend = blendAt(seconds);
    const double level = sum(terms(blend.year), seconds);
    if (blend.nextWeight == 0) {
        return level;
    }
    const double next = sum(terms(blend.year + 1), seconds);
    return level + blend.nextWeight * (next - level);
}

double ReferenceModel::slopeAt(double seconds) const
{
    const Blend blend = blendAt(seconds);
    const double slope = sumSlope(terms(blend.year), seconds);
    if (blend.nextWeight == 0 && blend.nextWeightSlope == 0) {
        return slope;
    }
    const double level = sum(terms(blend.year), seconds);
    const double next = sum(terms(blend.year + 1), seconds);
    const double nextSlope = sumSlope(terms(blend.year + 1), seconds);
    return slope + blend.nextWeight * (nextSlope - slope) + blend.nextWeightSlope * (next - level);
}

double ReferenceModel::level(Instant time) const
{
    return levelAt(static_cast<double>(time.time_since_epoch().count()));
}

void ReferenceModel::sampleSlopes(double start, double step, std::size_t count,
                                  double* slopes) const
{
    const double end = start + step * static_cast<double>(count - 1);
    const Blend first = blendAt(start);
    const Blend last = blendAt(end);
    if (first.nextWeight != 0 || last.nextWeight != 0 || first.year != last.year) {
        for (std::size_t i = 0; i < count; ++i) {
            slopes[i] = slopeAt(start + step * static_cast<double>(i));
        }
        return;
    }
    // Within one year's tables each term turns by a fixed angle per step: rotate instead of
    // calling sin for every sample.
    // Node factors move by well under a thousandth a day: the stretch takes its start's.
    const YearTerms& year = terms(first.year);
    std::fill(slopes, slopes + count, 0.0);
    const double elapsed = start - year.start;
    struct Term {
        double weight, cosine, sine, turnCos, turnSin;
    };
    const auto termOf = [&](std::size_t k) {
        const double speed = year.speed[k];
        const double angle = speed * elapsed + year.phase[k];
        return Term{-(year.amplitude[k] + year.amplitudeRate[k] * (start - year.middle)) * speed,
                    std::cos(angle), std::sin(angle), std::cos(speed * step),
                    std::sin(speed * step)};
    };
    const auto turn = [](Term& term) {
        const double turned = term.cosine * term.turnCos - term.sine * term.turnSin;
        term.sine = term.sine * term.turnCos + term.cosine * term.turnSin;
        term.cosine = turned;
    };
    // Two terms at a time keep two rotations in flight; each sample still adds its terms in
    // their order.
    std::size_t k = 0;
    for (; k + 1 < m_speed.size(); k += 2) {
        Term a = termOf(k);
        Term b = termOf(k + 1);
        for (std::size_t i = 0; i < count; ++i) {
            slopes[i] = slopes[i] + a.weight * a.sine + b.weight * b.sine;
            turn(a);
            turn(b);
        }
    }
    if (k < m_speed.size()) {
        Term a = termOf(k);
        for (std::size_t i = 0; i < count; ++i) {
            slopes[i] += a.weight * a.sine;
            turn(a);
        }
    }
}

double ReferenceModel::refineTurn(double low, double high, double slopeLow, double slopeHigh) const
{
    // Regula falsi with the Illinois step: the bracket is kept, convergence stays fast.
    double previous = low;
    int side = 0;
    for (int i = 0; i < 100; ++i) {
        const double guess = (low * slopeHigh - high * slopeLow) / (slopeHigh - slopeLow);
        const double slope = slopeAt(guess);
        if (slope == 0 || std::abs(guess - previous) < kTurnPrecision ||
            high - low < kTurnPrecision) {
            return guess;
        }
        previous = guess;
        if ((slope > 0) == (slopeHigh > 0)) {
            high = guess;
            slopeHigh = slope;
            if (side == -1) {
                slopeLow /= 2;
            }
            side = -1;
        } else {
            low = guess;
            slopeLow = slope;
            if (side == 1) {
                slopeHigh /= 2;
            }
            side = 1;
        }
    }
    return previous;
}

std::vector<Extreme> ReferenceModel::extremes(Instant from, Instant to) const
{
    if (m_lastSearch && m_lastSearch->from == from && m_lastSearch->to == to) {
        return m_lastSearch->found;
    }
    std::vector<Extreme> found;
    const double begin = static_cast<double>(from.time_since_epoch().count());
    const double end = static_cast<double>(to.time_since_epoch().count());
    std::array<double, kStretch + 1> slopes{};
    // One sample before the start, so a turning point right at it is still bracketed.
    double start = begin - kSampleStep;
    while (start < end) {
        // Up to the first sample at or past the end: a turn bracketed beyond it is too late.
        const auto needed = static_cast<std::size_t>(std::ceil((end - start) / kSampleStep)) + 1;
        const std::size_t count = std::min(slopes.size(), needed);
        sampleSlopes(start, kSampleStep, count, slopes.data());
        for (std::size_t i = 0; i + 1 < count; ++i) {
            const double before = slopes[i];
            const double after = slopes[i + 1];
            const bool high = before > 0 && after <= 0;
            const bool low = before < 0 && after >= 0;
            if (!high && !low) {
                continue;
            }
            const double left = start + kSampleStep * static_cast<double>(i);
            const double turn = after == 0 ? left + kSampleStep
                                           : refineTurn(left, left + kSampleStep, before, after);
            const Instant time{std::chrono::seconds{std::llround(turn)}};
            if (time >= from && time < to) {
                found.push_back({time, high, levelAt(turn)});
            }
        }
        start += kSampleStep * static_cast<double>(kStretch);
    }
    m_lastSearch = Search{from, to, found};
    return found;
}

} // namespace tides
