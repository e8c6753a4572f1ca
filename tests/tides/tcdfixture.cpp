#include "tcdfixture.h"

#include <tcd.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{

// A record of the given kind, name (ISO 8859-1) and units, in the fixture's zone.
void start(TIDE_RECORD& record, NV_U_BYTE type, NV_INT32 reference, NV_INT16 tzfile,
           const char* latin1, const char* units, double latitude, double longitude)
{
    record = {};
    record.header.record_type = type;
    record.header.reference_station = reference;
    record.header.tzfile = tzfile;
    record.header.latitude = latitude;
    record.header.longitude = longitude;
    std::strncpy(record.header.name, latin1, ONELINER_LENGTH - 1);
    std::string unitName = units;
    record.level_units = static_cast<NV_U_BYTE>(find_level_units(unitName.data()));
}

} // namespace

bool writeTcdFixture(const std::string& path, const TcdFixtureTexts& texts)
{
    char m2[] = "M2";
    char* constituents[] = {m2};
    double speeds[] = {kFixtureM2Speed};
    std::vector<float> equilibrium(static_cast<std::size_t>(texts.years), 0);
    std::vector<float> nodeFactor(static_cast<std::size_t>(texts.years), 1);
    float* equilibria[] = {equilibrium.data()};
    float* nodeFactors[] = {nodeFactor.data()};
    std::string file = path;
    if (!create_tide_db(file.data(), 1, constituents, speeds, texts.firstYear, texts.years,
                        equilibria, nodeFactors)) {
        return false;
    }
    DB_HEADER_PUBLIC header = get_tide_db_header();
    std::string zone = texts.zone;
    const auto tzfile = static_cast<NV_INT16>(find_or_add_tzfile(zone.data(), &header));
    // TIDE_RECORD is large; keep it off the stack.
    auto record = std::make_unique<TIDE_RECORD>();
    start(*record, REFERENCE_STATION, -1, tzfile, texts.name.c_str(), "meters", 37.5, -122.25);
    std::strncpy(record->notes, texts.notes.c_str(), MONOLOGUE_LENGTH - 1);
    std::strncpy(record->station_id_context, texts.agency.c_str(), ONELINER_LENGTH - 1);
    std::strncpy(record->station_id, texts.stationId.c_str(), ONELINER_LENGTH - 1);
    record->datum_offset = 2.0F;
    record->zone_offset = -800;
    record->amplitude[0] = 1.5F;
    record->epoch[0] = 90.0F;
    bool written = add_tide_record(record.get(), &header);

    start(*record, SUBORDINATE_STATION, 0, tzfile, "Pier 22\xBD Annex, Testing Bay", "feet", 37.75,
          -122.5);
    record->max_time_add = 130;
    record->max_level_multiply = 0.5F;
    record->max_level_add = 1.0F;
    record->min_time_add = -45;
    record->min_level_add = -1.0F;
    record->flood_begins = NULLSLACKOFFSET;
    record->ebb_begins = NULLSLACKOFFSET;
    written = written && add_tide_record(record.get(), &header);

    start(*record, REFERENCE_STATION, -1, tzfile, "Testing Narrows Current", "knots", 0, 0);
    record->amplitude[0] = 2.0F;
    written = written && add_tide_record(record.get(), &header);

    if (texts.annexOfAnnex) {
        start(*record, SUBORDINATE_STATION, 1, tzfile, "Pier 22\xBD Annex Steps, Testing Bay",
              "feet", 37.75, -122.5);
        record->flood_begins = NULLSLACKOFFSET;
        record->ebb_begins = NULLSLACKOFFSET;
        written = written && add_tide_record(record.get(), &header);
    }

    close_tide_db();
    return written;
}
