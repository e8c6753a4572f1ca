#pragma once

#include "tides/referencemodel.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tides
{

// A constituent of a file's own tables: its speed and, per year from the file's first year,
// the equilibrium argument (V0 at 1 January 00:00 UTC plus u at mid-year) and the node factor
// (at mid-year).
struct ConstituentTable {
    std::string name;
    double speed = 0;               // degrees per hour
    std::vector<float> equilibrium; // degrees
    std::vector<float> nodeFactor;
};

// A station's constant of one of the file's tables: an amplitude (metres) and a Greenwich
// phase (degrees). Kept per table named, as a station names few of the tables.
struct TableConstant {
    std::size_t table = 0;
    float amplitude = 0;
    float phase = 0;
};

// One tide station as a file record, levels in metres, texts in UTF-8 (written as ISO 8859-1).
struct StationRecord {
    std::string name;
    double latitude = 0;
    double longitude = 0;
    std::string timeZone; // IANA, e.g. "Europe/Paris"
    std::string country;
    std::string source;
    std::string restriction; // the licence, in a few words
    std::string stationIdContext;
    std::string stationId;
    std::string notes;
    unsigned dateImported = 0; // year·10000 + month·100 + day, 0 for none
    // A reference station: the chart datum, the level of mean sea level above it, and its
    // constants, in the order of the tables; a table it does not name has no amplitude.
    std::string datum;
    double datumOffset = 0;
    std::vector<TableConstant> constants;
    // How the tables hold between years; said in the record's expansion fields.
    NodalTables tables = NodalTables::Yearly;
    // A subordinate station: its reference's index among the records, which comes first, and
    // offsets at high and low water (minutes, a ratio, metres).
    int reference = -1;
    int highMinutes = 0;
    int lowMinutes = 0;
    double highMultiply = 1;
    double lowMultiply = 1;
    double highAdd = 0;
    double lowAdd = 0;
    // A current station: speeds in knots, its datum offset the mean flow; maximum flood and
    // ebb take the places of high and low water. Directions in degrees true, -1 for none; a
    // slack offset (minutes) is none where the station omits it, which is not a zero one.
    bool current = false;
    int floodDirection = -1;
    int ebbDirection = -1;
    std::optional<int> slackBeforeFloodMinutes;
    std::optional<int> slackBeforeEbbMinutes;
};

// The expansion field of a record whose tables hold between mid-years.
inline constexpr std::string_view kBetweenMidYearsField = "Nodal tables:between mid-years\n";

// The longest texts the file's tables hold: libtcd ends the process on a longer one.
struct TcdLimits {
    static constexpr std::size_t kName = 89;
    static constexpr std::size_t kTimeZone = 29; // with its leading ':'
    static constexpr std::size_t kCountry = 49;
    static constexpr std::size_t kDatum = 69;
    static constexpr std::size_t kRestriction = 29;
    static constexpr std::size_t kNotes = 9999;
    static constexpr std::size_t kRestrictions = 16;
    // Distinct names of each table a file holds beside libtcd's own defaults (counted as if
    // none were among those).
    static constexpr std::size_t kTimeZones = 1024 - 406;
    static constexpr std::size_t kCountries = 512 - 240;
    static constexpr std::size_t kDatums = 128 - 61;
    // The numbers a record's fields hold.
    static constexpr int kReferenceIndex = 131071;
    static constexpr int kOffsetMinutes = 40 * 60 + 59; // hours·100 + minutes in 13 bits
    static constexpr double kLargestRatio = 65.5;
    static constexpr double kSmallestRatio = 0.001; // less is written as 0, which means 1
    static constexpr double kLargestAdd = 65.5;     // metres
    static constexpr double kLargestDatumOffset = 13421;
    static constexpr double kLargestAmplitude = 52; // metres
};

// Why libtcd cannot hold the record as it is, in a few words ("its time offsets are out of
// range"), or an empty text when it can; constituents is the number of the file's tables.
std::string whyUnwritable(const StationRecord& station, std::size_t constituents);

// A date libtcd holds, year·10000 + month·100 + day, from 1000 to 9999.
bool isTcdDate(unsigned date);

// The records of a file, one at a time in their order: the next, or nothing after the last;
// nothing with `why` set when the next cannot be had.
using NextRecord = std::function<std::optional<StationRecord>(std::string& why)>;

// Writes a harmonics file through libtcd: the tables, then the records in their order, each
// as it comes, so that they need not all be held. Returns an empty text when it is written,
// else why not (nothing is left at path). libtcd keeps one open file for the whole process:
// it is closed on return, so read the file afterwards through a Harmonics made after this call.
std::string writeTcd(const std::string& path, int firstYear,
                     const std::vector<ConstituentTable>& constituents, const NextRecord& next);

// The ISO 8859-1 form of a UTF-8 text, or nothing when a character lies outside that set.
std::optional<std::string> latin1FromUtf8(std::string_view utf8);

} // namespace tides
