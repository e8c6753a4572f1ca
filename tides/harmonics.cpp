#include "tides/harmonics.h"
#include "tides/stationmodel.h"

namespace tides
{

struct Harmonics::Index {
    std::vector<StationInfo> stations;
};

Harmonics::Harmonics(std::string path) : m_path(std::move(path)) {}

Harmonics::~Harmonics() = default;

const Harmonics::Index& Harmonics::index() const
{
    if (!m_index) {
        throw HarmonicsError("cannot read the harmonics file " + m_path);
    }
    return *m_index;
}

std::vector<StationInfo> Harmonics::stations(std::string_view) const
{
    return index().stations;
}

StationLookup Harmonics::find(std::string_view) const
{
    index();
    return {};
}

Station Harmonics::station(const StationInfo&) const
{
    index();
    throw HarmonicsError("no station");
}

} // namespace tides
