#pragma once

#include "tides/stationmodel.h"

#include <array>
#include <vector>

namespace tides
{

// A constituent of a station's tide, the file's values brought to metres, radians and
// Greenwich phase.
struct Constituent {
    double speed = 0;     // radians per second
    double amplitude = 0; // metres
    double phase = 0;     // Greenwich phase G, radians
    // Node factor and equilibrium argument (radians) per year, from the file's first year.
    std::vector<float> nodeFactor;
    std::vector<float> equilibrium;
};

// A reference station: the sum of its constituents with the node factor and equilibrium
// argument of the year. Around New Year the curves of both years are blended, so the level
// does not jump when the yearly tables change.
class ReferenceModel final : public StationModel
{
public:
    ReferenceModel(StationInfo info, double datum, int firstYear,
                   std::vector<Constituent> constituents);

    double level(Instant time) const override;
    std::vector<Extreme> extremes(Instant from, Instant to) const override;

    // The level and its rate of change (metres per second) at seconds since 1970.
    double levelAt(double seconds) const;
    double slopeAt(double seconds) const;

private:
    // One year's terms: level = datum + Σ amplitude · cos(speed · (t − start) + phase).
    struct YearTerms {
        int year = 0;
        double start = 0; // 1 January 00:00 UTC, seconds since 1970
        std::vector<double> amplitude;
        std::vector<double> phase;
    };
    const YearTerms& terms(int year) const;
    double sum(const YearTerms& terms, double seconds) const;
    double sumSlope(const YearTerms& terms, double seconds) const;
    // The year whose tables apply, and the weight of the next year's within the blend.
    struct Blend {
        int year;
        double nextWeight;
        double nextWeightSlope;
    };
    Blend blendAt(double seconds) const;
    void sampleSlopes(double start, double step, std::size_t count, double* slopes) const;
    double refineTurn(double low, double high, double slopeLow, double slopeHigh) const;

    double m_datum;
    int m_firstYear;
    int m_lastYear;
    std::vector<double> m_speed;
    std::vector<Constituent> m_constituents;
    // Two years are in use at most at a time (New Year's blend); the year's parity picks the slot.
    mutable std::array<YearTerms, 2> m_terms;
};

} // namespace tides
