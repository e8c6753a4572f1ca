#pragma once

#include "tides/station.h"

#include <optional>

namespace tides
{

// The constants a station's prediction needs, copied out of the file.
class StationModel
{
public:
    virtual ~StationModel() = default;

    const StationInfo& info() const { return m_info; }
    virtual double level(Instant time) const = 0;
    virtual std::vector<Extreme> extremes(Instant from, Instant to) const = 0;

protected:
    explicit StationModel(StationInfo info) : m_info(std::move(info)) {}

private:
    StationInfo m_info;
};

} // namespace tides
