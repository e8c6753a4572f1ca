#include "tides/subordinatemodel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tides
{

namespace
{

// Far more than the longest gap between a high and a low, even at a diurnal station.
constexpr std::chrono::hours kNeighbourSearch{36};

} // namespace

SubordinateModel::SubordinateModel(StationInfo info, std::shared_ptr<const StationModel> reference,
                                   Offsets offsets)
    : StationModel(std::move(info)), m_reference(std::move(reference)), m_offsets(offsets)
{
}

std::vector<Extreme> SubordinateModel::extremes(Instant from, Instant to) const
{
    const auto earliest = std::min(m_offsets.highTime, m_offsets.lowTime);
    const auto latest = std::max(m_offsets.highTime, m_offsets.lowTime);
    std::vector<Extreme> moved;
    for (Extreme extreme : m_reference->extremes(from - latest, to - earliest)) {
        if (extreme.high) {
            extreme.time += m_offsets.highTime;
            extreme.level = extreme.level * m_offsets.highMultiply + m_offsets.highAdd;
        } else {
            extreme.time += m_offsets.lowTime;
            extreme.level = extreme.level * m_offsets.lowMultiply + m_offsets.lowAdd;
        }
        if (extreme.time >= from && extreme.time < to) {
            moved.push_back(extreme);
        }
    }
    // Different time offsets at high and low can swap neighbours.
    std::stable_sort(moved.begin(), moved.end(),
                     [](const Extreme& a, const Extreme& b) { return a.time < b.time; });
    return moved;
}

double SubordinateModel::level(Instant time) const
{
    const auto after = [time](const Extreme& extreme) { return extreme.time > time; };
    auto next = std::find_if(m_near.begin(), m_near.end(), after);
    if (next == m_near.begin() || next == m_near.end()) {
        m_near = extremes(time - kNeighbourSearch, time + kNeighbourSearch);
        next = std::find_if(m_near.begin(), m_near.end(), after);
        if (next == m_near.begin() || next == m_near.end()) {
            // Only a curve without turning points has none near: it is flat.
            return m_reference->level(time);
        }
    }
    const Extreme& previous = *(next - 1);
    const double span = static_cast<double>((next->time - previous.time).count());
    const double part = static_cast<double>((time - previous.time).count()) / span;
    const double rise = (1 - std::cos(std::numbers::pi * part)) / 2;
    return previous.level + (next->level - previous.level) * rise;
}

} // namespace tides
