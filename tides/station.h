#pragma once

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tides
{

using Instant = std::chrono::sys_seconds;

// A harmonics file cannot be read, a station in it cannot be used, or a moment lies outside
// the years its tables cover.
class HarmonicsError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// What a harmonics file says about a station. Texts are UTF-8, cleaned of control characters
// and terminal escapes, so they can be shown as they are.
struct StationInfo {
    int record = -1;       // the station's record number in its file
    std::string name;      // e.g. "San Francisco, San Francisco Bay, California"
    double latitude = 0;   // degrees north
    double longitude = 0;  // degrees east
    bool reference = true; // false: a subordinate station, predicted from a reference one
    std::string timeZone;  // IANA zone the station's times are shown in, e.g. "America/Los_Angeles"
    int referenceRecord = -1;  // a subordinate station's reference, in the same file
    std::string referenceName; // and its name
    std::string datum;         // e.g. "Mean Lower Low Water" (a subordinate: its reference's)
    std::string units;         // the file's unit of its levels: "feet", "meters"
    std::string agency;        // who numbers the station, e.g. "NOS"
    std::string stationId;     // its number there, e.g. "9414290"
    std::string notes;         // the record's notes: source, licence, attribution
    std::string restriction;   // the record's restriction of use, e.g. "Public Domain"
    std::string file;          // the harmonics file it comes from
    int firstYear = 0;         // the years the file's tables cover
    int lastYear = -1;
    std::string source; // who gave the constants, e.g. "CO-OPS Metadata API"
    // Other files' names of this very station (the same agency and number), left out of the
    // catalogue for it: they still find it.
    std::vector<std::string> aliases;
};

// What a station is known by whatever it is called: its agency and that agency's number.
struct StationKey {
    std::string agency; // e.g. "NOS"
    std::string id;     // e.g. "9414290"
    bool empty() const { return agency.empty() || id.empty(); }
    bool operator==(const StationKey&) const = default;
};

StationKey keyOf(const StationInfo& station);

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

    // Whether the file's tables cover every moment from `from` to `to`.
    bool covers(Instant from, Instant to) const;
    // Why a moment outside them cannot be predicted, naming the years covered.
    std::string yearsCovered() const;

    // The water level in metres above the station's chart datum. Both throw HarmonicsError for
    // a moment outside the years of the file's tables.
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
