#include "tides/station.h"
#include "tides/stationmodel.h"

namespace tides
{

Station::Station(std::shared_ptr<const StationModel> model) : m_model(std::move(model)) {}

const StationInfo& Station::info() const
{
    return m_model->info();
}

double Station::level(Instant time) const
{
    return m_model->level(time);
}

std::vector<Extreme> Station::extremes(Instant from, Instant to) const
{
    return m_model->extremes(from, to);
}

std::string placeOfStation(std::string_view name)
{
    return std::string(name.substr(0, 23));
}

} // namespace tides
