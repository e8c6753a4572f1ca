#include "tides/tcdreader.h"
#include "tides/current.h"
#include "tides/stationrecords.h"
#include "tides/tcdwriter.h"
#include "tides/texts.h"

#include <tcd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>

namespace tides
{

namespace
{

constexpr double kMetresPerFoot = 0.3048;
constexpr double kRadiansPerDegree = std::numbers::pi / 180;
// The text header of a harmonics file is a few kilobytes; no more is read to check it.
constexpr std::size_t kLongestHeader = 64 * 1024;

// Levels in a unit of height, in metres; 0 for a unit of anything else (currents).
double metresPerUnit(int levelUnits)
{
    const std::string_view unit = get_level_units(levelUnits);
    if (unit == "feet") {
        return kMetresPerFoot;
    }
    if (unit == "meters" || unit == "metres") {
        return 1;
    }
    return 0;
}

// Hours·100 + minutes, signed, as seconds.
std::chrono::seconds fromHoursMinutes(int encoded)
{
    const long long sign = encoded < 0 ? -1 : 1;
    const long long magnitude = std::llabs(encoded);
    return std::chrono::seconds{sign * ((magnitude / 100) * 3600 + (magnitude % 100) * 60)};
}

double ratioOrOne(float multiply)
{
    return multiply == 0 ? 1.0 : static_cast<double>(multiply);
}

// A harmonics file starts with a text header: "[VERSION] = ...", "[HEADER SIZE] = N", ...,
// "[END OF FILE] = SIZE", "[END OF ASCII HEADER DATA]", all within its first N bytes. libtcd
// stops the process on some files that are not its own and when it reads a record beyond the
// end of one cut short: it gets only files whose header looks right and that are whole.
bool looksWhole(const std::string& path)
{
    // Only a regular file can be whole; a device or a pipe is never read, so it cannot hang.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        return false;
    }
    const auto size = static_cast<long long>(std::filesystem::file_size(path, error));
    std::ifstream file(path, std::ios::binary);
    std::string header(kLongestHeader, '\0');
    file.read(header.data(), static_cast<std::streamsize>(header.size()));
    header.resize(static_cast<std::size_t>(file.gcount()));
    if (error || !header.starts_with("[VERSION] = ")) {
        return false;
    }
    constexpr std::string_view kHeaderSize = "[HEADER SIZE] = ";
    constexpr std::string_view kEndOfFile = "[END OF FILE] = ";
    constexpr std::string_view kEnd = "[END OF ASCII HEADER DATA]";
    long long headerSize = 0;
    long long endOfFile = 0;
    for (std::size_t start = 0; start < header.size();) {
        const std::size_t end = std::min(header.find('\n', start), header.size());
        const std::string line = header.substr(start, end - start);
        start = end + 1;
        if (line.starts_with(kHeaderSize)) {
            headerSize = std::atoll(line.c_str() + kHeaderSize.size());
        } else if (line.starts_with(kEndOfFile)) {
            endOfFile = std::atoll(line.c_str() + kEndOfFile.size());
        } else if (line.starts_with(kEnd)) {
            return headerSize > 0 && static_cast<long long>(start) <= headerSize &&
                   endOfFile > headerSize && size >= endOfFile;
        }
    }
    return false;
}

bool open(const std::string& path)
{
    return looksWhole(path) && open_tide_db(const_cast<char*>(path.c_str()));
}

// A text of the file, at most `size` bytes even when libtcd left it without its end.
std::string fileText(const char* text, std::size_t size)
{
    return fileTextToUtf8(std::string_view(text, strnlen(text, size)));
}

std::string zoneOf(int tzfile)
{
    std::string zone = fileText(get_tzfile(tzfile), ONELINER_LENGTH);
    return zone.starts_with(':') ? zone.substr(1) : zone;
}

// A reference station's own constants, in radians and Greenwich phases, its levels times
// `metres` (1 for a current's knots).
void readHarmonics(const TIDE_RECORD& station, StationConstants& constants, double metres)
{
    const DB_HEADER_PUBLIC header = get_tide_db_header();
    // Epochs are referred to the station's meridian; the sum needs Greenwich phases.
    const double meridianHours =
        static_cast<double>(fromHoursMinutes(station.zone_offset).count()) / 3600;
    constants.referenceRecord = station.header.record_number;
    constants.datum = station.datum_offset * metres;
    constants.firstYear = header.start_year;
    const std::string_view expansion(station.xfields, strnlen(station.xfields, MONOLOGUE_LENGTH));
    constants.tables = expansion.find(kBetweenMidYearsField) != std::string_view::npos
                           ? NodalTables::BetweenMidYears
                           : NodalTables::Yearly;
    const auto years = static_cast<std::size_t>(header.number_of_years);
    for (NV_U_INT32 i = 0; i < header.constituents && i < MAX_CONSTITUENTS; ++i) {
        const auto index = static_cast<NV_INT32>(i);
        if (!(station.amplitude[i] > 0)) {
            continue;
        }
        Constituent constituent;
        const double degreesPerHour = get_speed(index);
        constituent.speed = degreesPerHour * kRadiansPerDegree / 3600;
        constituent.amplitude = station.amplitude[i] * metres;
        constituent.phase = (station.epoch[i] - degreesPerHour * meridianHours) * kRadiansPerDegree;
        const NV_FLOAT32* nodeFactors = get_node_factors(index);
        const NV_FLOAT32* equilibria = get_equilibriums(index);
        constituent.nodeFactor.assign(nodeFactors, nodeFactors + years);
        constituent.equilibrium.reserve(years);
        for (std::size_t year = 0; year < years; ++year) {
            constituent.equilibrium.push_back(
                static_cast<float>(equilibria[year] * kRadiansPerDegree));
        }
        constants.constituents.push_back(std::move(constituent));
    }
}

} // namespace

std::string readIndexAnswer(const std::string& path)
{
    if (!open(path)) {
        return encodeRefusal("libtcd cannot read it");
    }
    const DB_HEADER_PUBLIC header = get_tide_db_header();
    FileIndex index;
    index.firstYear = header.start_year;
    index.lastYear = header.start_year + static_cast<int>(header.number_of_years) - 1;
    index.entries.reserve(header.number_of_records);
    // TIDE_RECORD is large; keep it off the stack.
    auto record = std::make_unique<TIDE_RECORD>();
    std::vector<double> metres;
    for (NV_U_INT32 i = 0; i < header.number_of_records; ++i) {
        if (read_tide_record(static_cast<NV_INT32>(i), record.get()) != static_cast<NV_INT32>(i)) {
            return encodeRefusal("libtcd cannot read record " + std::to_string(i));
        }
        IndexEntry entry;
        StationInfo& info = entry.info;
        const TIDE_STATION_HEADER& station = record->header;
        info.record = station.record_number;
        info.name = fileText(station.name, ONELINER_LENGTH);
        info.latitude = station.latitude;
        info.longitude = station.longitude;
        info.reference = station.record_type == REFERENCE_STATION;
        info.referenceRecord = info.reference ? -1 : station.reference_station;
        info.timeZone = zoneOf(station.tzfile);
        info.datum = info.reference ? fileText(get_datum(record->datum), ONELINER_LENGTH) : "";
        info.units = fileText(get_level_units(record->level_units), ONELINER_LENGTH);
        info.agency = fileText(record->station_id_context, ONELINER_LENGTH);
        info.stationId = fileText(record->station_id, ONELINER_LENGTH);
        info.notes = fileText(record->notes, MONOLOGUE_LENGTH);
        info.restriction = fileText(get_restriction(record->restriction), ONELINER_LENGTH);
        info.source = fileText(record->source, ONELINER_LENGTH);
        metres.push_back(metresPerUnit(record->level_units));
        index.entries.push_back(std::move(entry));
    }
    // A reference station in units of height is a tide station, and so is a subordinate one
    // of such a reference: its highs and lows are the reference's moved.
    for (IndexEntry& entry : index.entries) {
        const int reference = entry.info.referenceRecord;
        const bool known = entry.info.reference ||
                           (reference >= 0 && static_cast<std::size_t>(reference) < metres.size() &&
                            index.entries[static_cast<std::size_t>(reference)].info.reference);
        const std::size_t own = static_cast<std::size_t>(entry.info.record);
        entry.tide = known && metres[own] != 0 &&
                     (entry.info.reference || metres[static_cast<std::size_t>(reference)] != 0);
    }
    return encodeIndex(index);
}

namespace
{

// The file's record, or nothing with the refusal to answer.
std::unique_ptr<TIDE_RECORD> recordOf(const std::string& path, int record, std::string& refusal)
{
    if (!open(path)) {
        refusal = encodeRefusal("libtcd cannot read it");
        return nullptr;
    }
    auto station = std::make_unique<TIDE_RECORD>();
    if (record < 0 || read_tide_record(record, station.get()) != record) {
        refusal = encodeRefusal("libtcd cannot read record " + std::to_string(record));
        return nullptr;
    }
    return station;
}

} // namespace

std::string readConstantsAnswer(const std::string& path, int record)
{
    std::string refusal;
    const std::unique_ptr<TIDE_RECORD> station = recordOf(path, record, refusal);
    if (!station) {
        return refusal;
    }
    StationConstants constants;
    constants.record = record;
    constants.name = fileText(station->header.name, ONELINER_LENGTH);
    if (station->header.record_type == REFERENCE_STATION) {
        readHarmonics(*station, constants, metresPerUnit(station->level_units));
        return encodeConstants(constants);
    }
    const double metres = metresPerUnit(station->level_units);
    Offsets& offsets = constants.offsets;
    constants.subordinate = true;
    offsets.highTime = fromHoursMinutes(station->max_time_add);
    offsets.lowTime = fromHoursMinutes(station->min_time_add);
    offsets.highMultiply = ratioOrOne(station->max_level_multiply);
    offsets.lowMultiply = ratioOrOne(station->min_level_multiply);
    offsets.highAdd = station->max_level_add * metres;
    offsets.lowAdd = station->min_level_add * metres;
    const int reference = station->header.reference_station;
    if (reference < 0 || read_tide_record(reference, station.get()) != reference ||
        station->header.record_type != REFERENCE_STATION) {
        return encodeRefusal("libtcd cannot read the reference of record " +
                             std::to_string(record));
    }
    readHarmonics(*station, constants, metresPerUnit(station->level_units));
    return encodeConstants(constants);
}

std::string readCurrentAnswer(const std::string& path, int record)
{
    std::string refusal;
    const std::unique_ptr<TIDE_RECORD> station = recordOf(path, record, refusal);
    if (!station) {
        return refusal;
    }
    if (!isCurrentUnit(get_level_units(station->level_units))) {
        return encodeRefusal("record " + std::to_string(record) + " is not a current station");
    }
    CurrentConstants current;
    StationConstants& constants = current.harmonic;
    constants.record = record;
    constants.name = fileText(station->header.name, ONELINER_LENGTH);
    const auto direction = [](NV_INT32 degrees) {
        return degrees >= 0 && degrees < 360 ? degrees : -1;
    };
    current.floodDirection = direction(station->max_direction);
    current.ebbDirection = direction(station->min_direction);
    if (station->header.record_type != REFERENCE_STATION) {
        // Maximum flood and ebb take the places of high and low water; speeds are added in knots.
        Offsets& offsets = constants.offsets;
        constants.subordinate = true;
        offsets.highTime = fromHoursMinutes(station->max_time_add);
        offsets.lowTime = fromHoursMinutes(station->min_time_add);
        offsets.highMultiply = ratioOrOne(station->max_level_multiply);
        offsets.lowMultiply = ratioOrOne(station->min_level_multiply);
        offsets.highAdd = station->max_level_add;
        offsets.lowAdd = station->min_level_add;
        // An omitted slack offset is not a zero one.
        const auto slack = [](NV_INT32 encoded) -> std::optional<std::chrono::seconds> {
            if (encoded == NULLSLACKOFFSET) {
                return std::nullopt;
            }
            return fromHoursMinutes(encoded);
        };
        current.slackBeforeFlood = slack(station->flood_begins);
        current.slackBeforeEbb = slack(station->ebb_begins);
        const int reference = station->header.reference_station;
        if (reference < 0 || read_tide_record(reference, station.get()) != reference ||
            station->header.record_type != REFERENCE_STATION ||
            !isCurrentUnit(get_level_units(station->level_units))) {
            return encodeRefusal("libtcd cannot read the reference current of record " +
                                 std::to_string(record));
        }
    }
    current.hydraulic = std::string_view(get_level_units(station->level_units)) == "knots^2";
    readHarmonics(*station, constants, 1);
    return encodeCurrent(current);
}

std::string readTablesAnswer(const std::string& path)
{
    if (!open(path)) {
        return encodeRefusal("libtcd cannot read it");
    }
    const DB_HEADER_PUBLIC header = get_tide_db_header();
    FileTables tables;
    tables.firstYear = header.start_year;
    const auto years = static_cast<std::size_t>(header.number_of_years);
    for (NV_U_INT32 i = 0; i < header.constituents && i < MAX_CONSTITUENTS; ++i) {
        const auto index = static_cast<NV_INT32>(i);
        ConstituentTable constituent;
        constituent.name = fileText(get_constituent(index), ONELINER_LENGTH);
        constituent.speed = get_speed(index);
        const NV_FLOAT32* nodeFactors = get_node_factors(index);
        const NV_FLOAT32* equilibria = get_equilibriums(index);
        constituent.nodeFactor.assign(nodeFactors, nodeFactors + years);
        constituent.equilibrium.assign(equilibria, equilibria + years);
        tables.constituents.push_back(std::move(constituent));
    }
    return encodeTables(tables);
}

} // namespace tides
