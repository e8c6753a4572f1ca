#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tides
{

using Instant = std::chrono::sys_seconds;

// What the harmonics file says about a tide station, texts in UTF-8.
struct StationInfo {
    int record = -1;       // the station's record number in its file
    std::string name;      // e.g. "San Francisco, San Francisco Bay, California"
    double latitude = 0;   // degrees north
    double longitude = 0;  // degrees east
    bool reference = true; // false: a subordinate station, predicted from a reference one
    std::string timeZone;  // IANA zone the station's times are shown in, e.g. "America/Los_Angeles"
    std::string referenceName; // a subordinate station's reference station, else empty
    std::string datum;  // what levels stand above, e.g. "Mean Lower Low Water"; set on a Station
    std::string source; // who gave the constants, e.g. "CO-OPS Metadata API"; set on a Station
};

struct Extreme {
    Instant time;
    bool high = true;
    double level = 0; // metres above the station's chart datum
};

class StationModel;

// One station's prediction. Copies share their constants; a station needs its file no more
// once it is made. Not safe to use from several threads at once (it caches per year).
class Station
{
public:
    explicit Station(std::shared_ptr<const StationModel> model);

    const StationInfo& info() const;

    // The water level in metres above the station's chart datum.
    double level(Instant time) const;
    // Every high and low water in [from, to), in time order.
    std::vector<Extreme> extremes(Instant from, Instant to) const;

private:
    std::shared_ptr<const StationModel> m_model;
};

// The place a station's name gives in at most 23 characters: the part before its first comma
// when that fits, else the name cut to 23 characters.
std::string placeOfStation(std::string_view name);

} // namespace tides
