#pragma once

#include "tides/stationmodel.h"

#include <memory>

namespace tides
{

// How a subordinate station's highs and lows follow its reference station's.
struct Offsets {
    std::chrono::seconds highTime{0};
    std::chrono::seconds lowTime{0};
    double highMultiply = 1;
    double highAdd = 0; // metres
    double lowMultiply = 1;
    double lowAdd = 0; // metres
};

// A subordinate station: the reference station's highs and lows moved and scaled by the
// station's offsets, the level between two of them a half-cosine.
class SubordinateModel final : public StationModel
{
public:
    SubordinateModel(StationInfo info, std::shared_ptr<const StationModel> reference,
                     Offsets offsets);

    double level(Instant time) const override;
    std::vector<Extreme> extremes(Instant from, Instant to) const override;

private:
    std::shared_ptr<const StationModel> m_reference;
    Offsets m_offsets;
    // The extremes around the last level asked for: levels close in time share them.
    mutable std::vector<Extreme> m_near;
};

} // namespace tides
