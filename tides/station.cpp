#include "tides/station.h"
#include "tides/stationmodel.h"

namespace tides
{

Station::Station(std::shared_ptr<const StationModel> model) : m_model(std::move(model)) {}

const StationInfo& Station::info() const
{
    return m_model->info();
}

bool Station::covers(Instant from, Instant to) const
{
    using namespace std::chrono;
    const auto yearOf = [](Instant time) {
        // floor rounds down, so a time before 1970 still falls on its own day.
        return static_cast<int>(year_month_day{floor<days>(time)}.year());
    };
    const StationInfo& station = info();
    return yearOf(from) >= station.firstYear && yearOf(to) <= station.lastYear;
}

std::string Station::yearsCovered() const
{
    return "the harmonics file of " + info().name + " covers only the years " +
           std::to_string(info().firstYear) + " to " + std::to_string(info().lastYear);
}

double Station::level(Instant time) const
{
    if (!covers(time, time)) {
        throw HarmonicsError(yearsCovered());
    }
    return m_model->level(time);
}

std::vector<Extreme> Station::extremes(Instant from, Instant to) const
{
    // The window excludes its end, so one ending at 00:00 on 1 January after the last year passes;
    // an empty window skips the check.
    if (to > from && !covers(from, to - std::chrono::seconds{1})) {
        throw HarmonicsError(yearsCovered());
    }
    return m_model->extremes(from, to);
}

namespace
{

constexpr std::size_t kPlaceLength = 23;

// The length in bytes of text's first count characters (UTF-8).
std::size_t bytesOfCharacters(std::string_view text, std::size_t count)
{
    std::size_t bytes = 0;
    for (std::size_t characters = 0; bytes < text.size(); ++bytes) {
        const bool starts = (static_cast<unsigned char>(text[bytes]) & 0xC0) != 0x80;
        // Stopping only at a lead byte keeps characters whole: "é,a" with count 1 gives 2 bytes.
        if (starts && characters++ == count) {
            break;
        }
    }
    return bytes;
}

} // namespace

StationKey keyOf(const StationInfo& station)
{
    return {station.agency, station.stationId};
}

std::string placeOfStation(std::string_view name)
{
    const std::string_view beforeComma = name.substr(0, name.find(','));
    std::string_view place = name.substr(0, bytesOfCharacters(name, kPlaceLength));
    if (bytesOfCharacters(beforeComma, kPlaceLength) == beforeComma.size()) {
        place = beforeComma;
    }
    // A cut can end on the blank after a comma; a place keeps no blanks at its ends.
    while (!place.empty() && (place.back() == ' ' || place.back() == ',')) {
        place.remove_suffix(1);
    }
    while (!place.empty() && place.front() == ' ') {
        place.remove_prefix(1);
    }
    return std::string(place);
}

} // namespace tides
