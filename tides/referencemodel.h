#pragma once

#include "tides/stationmodel.h"

#include <array>
#include <optional>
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

// How a file's yearly tables hold between their years.
enum class NodalTables {
    // Each year's values hold for the whole year (as Debian's file is made); around New Year
    // the curves of both years are blended, so the level does not jump.
    Yearly,
    // The values are those of mid-year and change linearly from one mid-year to the next, as
    // the astronomy they come from does: the curve follows the daily nodal corrections.
    BetweenMidYears,
};

// A reference station: the sum of its constituents with the node factor and equilibrium
// argument of the year.
class ReferenceModel final : public StationModel
{
public:
    ReferenceModel(StationInfo info, double datum, int firstYear,
                   std::vector<Constituent> constituents, NodalTables tables = NodalTables::Yearly);

    double level(Instant time) const override;
    std::vector<Extreme> extremes(Instant from, Instant to) const override;

    // The level and its rate of change (metres per second) at seconds since 1970.
    double levelAt(double seconds) const;
    double slopeAt(double seconds) const;

private:
    // One year's terms: level = datum + Σ a · cos(speed · (t − start) + phase), where
    // a = amplitude + amplitudeRate · (t − middle). Between mid-years the year is the one
    // whose middle starts the span, and speed holds the span's change of nodal phase.
    struct YearTerms {
        int year = 0;
        double start = 0;  // 1 January 00:00 UTC, seconds since 1970
        double middle = 0; // where amplitude holds exactly
        std::vector<double> amplitude;
        std::vector<double> amplitudeRate;
        std::vector<double> speed;
        std::vector<double> phase;
    };
    YearTerms yearlyTerms(int year) const;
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
    NodalTables m_tables;
    int m_firstYear;
    int m_lastYear;
    std::vector<double> m_speed;
    std::vector<Constituent> m_constituents;
    // Two years are in use at most at a time (New Year's blend); the year's parity picks the slot.
    mutable std::array<YearTerms, 2> m_terms;
    // The last window searched, and what it held: a station's first prediction asks for the
    // window its check for highs and lows just searched.
    struct Search {
        Instant from, to;
        std::vector<Extreme> found;
    };
    mutable std::optional<Search> m_lastSearch;
};

} // namespace tides
