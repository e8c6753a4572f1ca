#include "tides/tcdwriter.h"

#include <tcd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>

namespace tides
{

namespace
{

// Characters outside ISO 8859-1 become '?'.
std::string latin1Lossy(std::string_view utf8)
{
    std::string latin1;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        std::size_t length = 1;
        char32_t code = byte;
        if (byte >= 0xC0 && byte < 0xE0) {
            length = 2;
            code = byte & 0x1F;
        } else if (byte >= 0xE0 && byte < 0xF0) {
            length = 3;
            code = byte & 0x0F;
        } else if (byte >= 0xF0) {
            length = 4;
            code = byte & 0x07;
        }
        bool valid = byte < 0x80 || (length > 1 && i + length <= utf8.size());
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            valid = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        latin1 += valid && code < 0x100 ? static_cast<char>(code) : '?';
        i += valid ? length : 1;
    }
    return latin1;
}

void copyText(char* field, std::size_t size, std::string_view utf8)
{
    const std::string latin1 = latin1Lossy(utf8);
    std::strncpy(field, latin1.c_str(), size - 1);
    field[size - 1] = '\0';
}

// Minutes as hours·100 + minutes, signed.
NV_INT32 hoursMinutes(int minutes)
{
    const int magnitude = std::abs(minutes);
    const int encoded = (magnitude / 60) * 100 + magnitude % 60;
    return minutes < 0 ? -encoded : encoded;
}

float degrees360(float degrees)
{
    const float wrapped = std::fmod(degrees, 360.0F);
    return wrapped < 0 ? wrapped + 360.0F : wrapped;
}

bool finiteWithin(double value, double largest)
{
    return std::abs(value) <= largest; // false for NaN
}

// What makes a record one libtcd would refuse or stop the process on; empty when none.
std::string problemOf(const StationRecord& station, std::size_t index, std::size_t constituents)
{
    if (std::string why = whyUnwritable(station, constituents); !why.empty()) {
        return "station " + station.name + ": " + why;
    }
    if (station.reference >= 0 && static_cast<std::size_t>(station.reference) >= index) {
        return "station " + station.name + ": its reference does not come before it";
    }
    return {};
}

std::string problemOf(int firstYear, const std::vector<ConstituentTable>& constituents)
{
    if (constituents.empty() || constituents.size() > MAX_CONSTITUENTS) {
        return "a file holds 1 to " + std::to_string(MAX_CONSTITUENTS) + " constituents";
    }
    const std::size_t years = constituents.front().equilibrium.size();
    for (const ConstituentTable& table : constituents) {
        if (years == 0 || table.equilibrium.size() != years || table.nodeFactor.size() != years) {
            return "constituent " + table.name + " has not one value per year";
        }
    }
    if (firstYear < 1 || years > 1000) {
        return "the years of the tables are out of range";
    }
    return {};
}

// The distinct names the records give each of the file's tables, which hold only so many.
struct TableNames {
    std::set<std::string> restrictions;
    std::set<std::string> zones;
    std::set<std::string> countries;
    std::set<std::string> datums;

    std::string take(const StationRecord& station)
    {
        restrictions.insert(station.restriction);
        zones.insert(station.timeZone);
        countries.insert(station.country);
        datums.insert(station.datum);
        // The default table holds two already.
        if (restrictions.size() + 2 > TcdLimits::kRestrictions) {
            return "the stations name too many licences";
        }
        if (zones.size() > TcdLimits::kTimeZones || countries.size() > TcdLimits::kCountries ||
            datums.size() > TcdLimits::kDatums) {
            return "the stations name too many time zones, countries or datums";
        }
        return {};
    }
};

NV_INT32 tableIndex(NV_INT32 (*findOrAdd)(NV_CHAR*, DB_HEADER_PUBLIC*), std::string_view text,
                    DB_HEADER_PUBLIC& header)
{
    std::string latin1 = latin1Lossy(text);
    return findOrAdd(latin1.data(), &header);
}

bool addRecord(const StationRecord& station, DB_HEADER_PUBLIC& header, TIDE_RECORD& record)
{
    std::memset(&record, 0, sizeof record);
    copyText(record.header.name, sizeof record.header.name, station.name);
    record.header.latitude = station.latitude;
    record.header.longitude = station.longitude;
    record.header.tzfile =
        static_cast<NV_INT16>(tableIndex(find_or_add_tzfile, ":" + station.timeZone, header));
    record.country = static_cast<NV_INT16>(
        station.country.empty() ? 0 : tableIndex(find_or_add_country, station.country, header));
    copyText(record.source, sizeof record.source, station.source);
    record.restriction =
        static_cast<NV_U_BYTE>(tableIndex(find_or_add_restriction, station.restriction, header));
    copyText(record.notes, sizeof record.notes, station.notes);
    copyText(record.station_id_context, sizeof record.station_id_context, station.stationIdContext);
    copyText(record.station_id, sizeof record.station_id, station.stationId);
    record.date_imported = station.dateImported;
    char meters[] = "meters";
    char knots[] = "knots";
    record.level_units = static_cast<NV_U_BYTE>(find_level_units(station.current ? knots : meters));
    // libtcd's "no direction".
    const auto direction = [](int degrees) { return degrees >= 0 ? degrees : 361; };
    record.max_direction = direction(station.floodDirection);
    record.min_direction = direction(station.ebbDirection);
    if (station.reference < 0) {
        record.header.record_type = REFERENCE_STATION;
        record.header.reference_station = -1;
        record.datum = static_cast<NV_INT16>(tableIndex(find_or_add_datum, station.datum, header));
        record.datum_offset = static_cast<NV_FLOAT32>(station.datumOffset);
        record.zone_offset = 0;
        if (station.tables == NodalTables::BetweenMidYears) {
            copyText(record.xfields, sizeof record.xfields, kBetweenMidYearsField);
        }
        for (const TableConstant& constant : station.constants) {
            record.amplitude[constant.table] = constant.amplitude;
            record.epoch[constant.table] = constant.amplitude > 0 ? degrees360(constant.phase) : 0;
        }
    } else {
        record.header.record_type = SUBORDINATE_STATION;
        record.header.reference_station = station.reference;
        record.max_time_add = hoursMinutes(station.highMinutes);
        record.min_time_add = hoursMinutes(station.lowMinutes);
        record.max_level_multiply = static_cast<NV_FLOAT32>(station.highMultiply);
        record.min_level_multiply = static_cast<NV_FLOAT32>(station.lowMultiply);
        record.max_level_add = static_cast<NV_FLOAT32>(station.highAdd);
        record.min_level_add = static_cast<NV_FLOAT32>(station.lowAdd);
        const auto slack = [](const std::optional<int>& minutes) {
            return minutes ? hoursMinutes(*minutes) : NULLSLACKOFFSET;
        };
        record.flood_begins = slack(station.slackBeforeFloodMinutes);
        record.ebb_begins = slack(station.slackBeforeEbbMinutes);
    }
    return add_tide_record(&record, &header);
}

} // namespace

std::string whyUnwritable(const StationRecord& station, std::size_t constituents)
{
    if (station.name.empty() || latin1Lossy(station.name).size() > TcdLimits::kName) {
        return "its name is empty or too long";
    }
    if (!finiteWithin(station.latitude, 90) || !finiteWithin(station.longitude, 180)) {
        return "its position is out of range";
    }
    if (station.timeZone.empty() || station.timeZone.size() + 1 > TcdLimits::kTimeZone) {
        return "its time zone name is empty or too long";
    }
    if (latin1Lossy(station.country).size() > TcdLimits::kCountry ||
        latin1Lossy(station.datum).size() > TcdLimits::kDatum ||
        latin1Lossy(station.restriction).size() > TcdLimits::kRestriction) {
        return "its country, datum or licence is too long";
    }
    if (station.dateImported != 0 && !isTcdDate(station.dateImported)) {
        return "its date of import is not a date";
    }
    for (const int degrees : {station.floodDirection, station.ebbDirection}) {
        if (degrees < -1 || degrees >= 360) {
            return "its flood or ebb direction is out of range";
        }
    }
    if (station.reference >= 0) {
        if (station.reference > TcdLimits::kReferenceIndex) {
            return "its reference lies further into the file than a record can name";
        }
        if (std::abs(station.highMinutes) > TcdLimits::kOffsetMinutes ||
            std::abs(station.lowMinutes) > TcdLimits::kOffsetMinutes) {
            return "its time offsets are out of range";
        }
        for (const std::optional<int>& slack :
             {station.slackBeforeFloodMinutes, station.slackBeforeEbbMinutes}) {
            if (slack && std::abs(*slack) > TcdLimits::kOffsetMinutes) {
                return "its slack offsets are out of range";
            }
        }
        for (const double ratio : {station.highMultiply, station.lowMultiply}) {
            if (!(ratio >= TcdLimits::kSmallestRatio && ratio <= TcdLimits::kLargestRatio)) {
                return station.current ? "its speed ratios are out of range"
                                       : "its height ratios are out of range";
            }
        }
        if (!finiteWithin(station.highAdd, TcdLimits::kLargestAdd) ||
            !finiteWithin(station.lowAdd, TcdLimits::kLargestAdd)) {
            return "its height offsets are out of range";
        }
        return {};
    }
    if (!finiteWithin(station.datumOffset, TcdLimits::kLargestDatumOffset)) {
        return "its datum offset is out of range";
    }
    for (std::size_t i = 0; i < station.constants.size(); ++i) {
        const TableConstant& constant = station.constants[i];
        if (constant.table >= constituents ||
            (i > 0 && constant.table <= station.constants[i - 1].table)) {
            return "its constants name tables the file lacks, or not in order";
        }
        if (!(constant.amplitude >= 0 && constant.amplitude < TcdLimits::kLargestAmplitude) ||
            !std::isfinite(constant.phase)) {
            return "an amplitude or phase is out of range";
        }
    }
    return {};
}

bool isTcdDate(unsigned date)
{
    const std::chrono::year_month_day day{std::chrono::year(static_cast<int>(date / 10000)),
                                          std::chrono::month(date / 100 % 100),
                                          std::chrono::day(date % 100)};
    return date >= 10000101 && date <= 99991231 && day.ok();
}

std::optional<std::string> latin1FromUtf8(std::string_view utf8)
{
    const std::string latin1 = latin1Lossy(utf8);
    // Each '?' of the result must stand for a '?' of the text.
    const auto marks = [](std::string_view text) {
        return std::count(text.begin(), text.end(), '?');
    };
    if (marks(latin1) != marks(utf8)) {
        return std::nullopt;
    }
    return latin1;
}

std::string writeTcd(const std::string& path, int firstYear,
                     const std::vector<ConstituentTable>& constituents, const NextRecord& next)
{
    if (std::string problem = problemOf(firstYear, constituents); !problem.empty()) {
        return problem;
    }
    std::vector<std::string> names;
    std::vector<char*> namePointers;
    std::vector<double> speeds;
    std::vector<std::vector<float>> equilibria;
    std::vector<std::vector<float>> nodeFactors;
    std::vector<float*> equilibriumPointers;
    std::vector<float*> nodeFactorPointers;
    names.reserve(constituents.size());
    equilibria.reserve(constituents.size());
    nodeFactors.reserve(constituents.size());
    for (const ConstituentTable& table : constituents) {
        names.push_back(latin1Lossy(table.name));
        namePointers.push_back(names.back().data());
        speeds.push_back(table.speed);
        equilibria.emplace_back(table.equilibrium.size());
        std::transform(table.equilibrium.begin(), table.equilibrium.end(),
                       equilibria.back().begin(), degrees360);
        nodeFactors.push_back(table.nodeFactor);
        equilibriumPointers.push_back(equilibria.back().data());
        nodeFactorPointers.push_back(nodeFactors.back().data());
    }
    std::string file = path;
    std::remove(path.c_str());
    if (!create_tide_db(file.data(), static_cast<NV_U_INT32>(constituents.size()),
                        namePointers.data(), speeds.data(), firstYear,
                        static_cast<NV_U_INT32>(constituents.front().equilibrium.size()),
                        equilibriumPointers.data(), nodeFactorPointers.data())) {
        std::remove(path.c_str());
        return "cannot create " + path;
    }
    DB_HEADER_PUBLIC header = get_tide_db_header();
    // TIDE_RECORD is large; keep it off the stack.
    const auto record = std::make_unique<TIDE_RECORD>();
    TableNames tables;
    std::string problem;
    for (std::size_t index = 0; problem.empty(); ++index) {
        std::optional<StationRecord> station = next(problem);
        if (!station) {
            break;
        }
        problem = problemOf(*station, index, constituents.size());
        if (problem.empty()) {
            problem = tables.take(*station);
        }
        if (problem.empty() && !addRecord(*station, header, *record)) {
            problem = "cannot write the record of " + station->name;
        }
    }
    close_tide_db();
    if (!problem.empty()) {
        std::remove(path.c_str());
    }
    return problem;
}

} // namespace tides
