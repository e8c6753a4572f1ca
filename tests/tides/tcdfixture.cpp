#include "tcdfixture.h"

#include <tcd.h>

#include <cstring>
#include <memory>

namespace
{

constexpr int kFirstYear = 2026;
constexpr int kYears = 2;

void name(TIDE_RECORD& record, const char* latin1)
{
    std::strncpy(record.header.name, latin1, ONELINER_LENGTH - 1);
}

} // namespace

bool writeTcdFixture(const std::string& path)
{
    char m2[] = "M2";
    char* constituents[] = {m2};
    double speeds[] = {kFixtureM2Speed};
    float equilibrium[kYears] = {0, 0};
    float nodeFactor[kYears] = {1, 1};
    float* equilibria[] = {equilibrium};
    float* nodeFactors[] = {nodeFactor};
    std::string file = path;
    if (!create_tide_db(file.data(), 1, constituents, speeds, kFirstYear, kYears, equilibria,
                        nodeFactors)) {
        return false;
    }
    DB_HEADER_PUBLIC header = get_tide_db_header();
    char zone[] = ":America/Los_Angeles";
    const auto tzfile = static_cast<NV_INT16>(find_or_add_tzfile(zone, &header));
    char metres[] = "meters";
    char feet[] = "feet";
    char knots[] = "knots";

    // TIDE_RECORD is large; keep it off the stack.
    auto record = std::make_unique<TIDE_RECORD>();
    *record = {};
    record->header.record_type = REFERENCE_STATION;
    record->header.reference_station = -1;
    record->header.tzfile = tzfile;
    record->header.latitude = 37.5;
    record->header.longitude = -122.25;
    name(*record, "Pier 22\xBD, Testing Bay");
    record->level_units = static_cast<NV_U_BYTE>(find_level_units(metres));
    record->datum_offset = 2.0F;
    record->zone_offset = -800;
    record->amplitude[0] = 1.5F;
    record->epoch[0] = 90.0F;
    bool written = add_tide_record(record.get(), &header);

    *record = {};
    record->header.record_type = SUBORDINATE_STATION;
    record->header.reference_station = 0;
    record->header.tzfile = tzfile;
    record->header.latitude = 37.75;
    record->header.longitude = -122.5;
    name(*record, "Pier 22\xBD Annex, Testing Bay");
    record->level_units = static_cast<NV_U_BYTE>(find_level_units(feet));
    record->max_time_add = 130;
    record->max_level_multiply = 0.5F;
    record->max_level_add = 1.0F;
    record->min_time_add = -45;
    record->min_level_add = -1.0F;
    record->flood_begins = NULLSLACKOFFSET;
    record->ebb_begins = NULLSLACKOFFSET;
    written = written && add_tide_record(record.get(), &header);

    *record = {};
    record->header.record_type = REFERENCE_STATION;
    record->header.reference_station = -1;
    record->header.tzfile = tzfile;
    name(*record, "Testing Narrows Current");
    record->level_units = static_cast<NV_U_BYTE>(find_level_units(knots));
    record->amplitude[0] = 2.0F;
    written = written && add_tide_record(record.get(), &header);

    close_tide_db();
    return written;
}
