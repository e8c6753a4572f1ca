#pragma once

#include "tides/referencemodel.h"
#include "tides/subordinatemodel.h"
#include "tides/tcdwriter.h"

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tides
{

// What a harmonics file holds, in a format of our own: the reader process writes it, the
// station index on disk keeps it, and the program checks every field before it uses any.

struct IndexEntry {
    StationInfo info;  // the file's fields: no file, reference name or years yet
    bool tide = false; // a tide station (levels in a unit of height), not a current
};

struct FileIndex {
    int firstYear = 0; // the years of the file's node factors and equilibrium arguments
    int lastYear = -1;
    std::vector<IndexEntry> entries; // one per record, in the file's order
};

// A record of an index as read back, its texts checked and cleaned, viewing the answer's bytes.
struct IndexEntryView {
    int record = -1;
    bool reference = true;
    bool tide = false;
    double latitude = 0;
    double longitude = 0;
    int referenceRecord = -1;
    std::string_view name, timeZone, datum, units, agency, stationId, notes, restriction, source;
};

struct IndexView {
    int firstYear = 0;
    int lastYear = -1;
    std::vector<IndexEntryView> entries;
    std::deque<std::string> cleaned; // the texts that needed cleaning, which entries view
};

// One station's constants: a reference station's own, or a subordinate station's offsets and
// its reference's constants.
struct StationConstants {
    int record = -1;
    std::string name;
    int referenceRecord = -1; // the record whose constants these are
    double datum = 0;         // metres
    int firstYear = 0;
    NodalTables tables = NodalTables::Yearly;
    std::vector<Constituent> constituents;
    bool subordinate = false;
    Offsets offsets;
};

// A current station's constants: speeds in knots along the flood axis, flood positive. For a
// reference current `harmonic` holds its constituents (in knots², when hydraulic) and its mean
// flow as the datum (knots); for one given by offsets, its reference's constituents and, in
// `harmonic.offsets`, the flood's (high) and the ebb's (low) time offsets, speed ratios and
// additions (knots).
struct CurrentConstants {
    StationConstants harmonic;
    bool hydraulic = false; // the sum is in knots²: the speed is sign·√|sum| plus the mean flow
    int floodDirection = -1; // degrees true, -1 where the record gives none
    int ebbDirection = -1;
    // The slack offsets of a station given by offsets: none where the record omits one.
    std::optional<std::chrono::seconds> slackBeforeFlood;
    std::optional<std::chrono::seconds> slackBeforeEbb;
};

// A file's constituent tables, for writing another file in the same conventions.
struct FileTables {
    int firstYear = 0;
    std::vector<ConstituentTable> constituents;
};

std::string encodeIndex(const FileIndex& index);
std::string encodeConstants(const StationConstants& constants);
std::string encodeCurrent(const CurrentConstants& constants);
// The reader's answer when the file cannot be read.
std::string encodeRefusal(std::string_view reason);

// Each throws HarmonicsError naming the first field that is out of place: a wrong size or
// count, a number that is not finite or out of its range, text that is not UTF-8. A refusal
// throws its own reason. Texts come back cleaned for showing. An index's entries view `bytes`,
// which must outlive them: reading thousands of records copies no text that needs no cleaning.
IndexView decodeIndex(std::string_view bytes);
StationConstants decodeConstants(std::string_view bytes);
CurrentConstants decodeCurrent(std::string_view bytes);
std::string encodeTables(const FileTables& tables);
FileTables decodeTables(std::string_view bytes);

} // namespace tides
