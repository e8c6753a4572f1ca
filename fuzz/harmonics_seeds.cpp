// Writes the seed corpus of fuzz_harmonics: two small harmonics files written through libtcd by
// the tests' fixture writer, one answer of each kind in the reader's format, and the
// catalogue's index of the first file. See
// fuzz/corpus/fuzz_harmonics/README.
#include "tcdfixture.h"
#include "tides/catalogueindex.h"
#include "tides/harmonics.h"
#include "tides/stationrecords.h"
#include <fstream>
#include <string>
#include <tuple>
int main(int, char** argv)
{
    const std::string dir = argv[1];
    bool ok = writeTcdFixture(dir + "/small-file");
    TcdFixtureTexts texts;
    texts.name = "Port \x1b[31mRed\x1b[0m, Testing Bay";
    texts.zone = ":Mars/Olympus";
    texts.notes = "Source: test\nLicence: CC BY 4.0";
    texts.agency = "NOS";
    texts.stationId = "9414290";
    ok = ok && writeTcdFixture(dir + "/escapes-unknown-zone-and-notes", texts);
    tides::FileIndex index;
    index.firstYear = 2026;
    index.lastYear = 2027;
    tides::IndexEntry entry;
    entry.info.record = 0;
    entry.info.name = "North";
    entry.tide = true;
    index.entries.push_back(entry);
    std::ofstream(dir + "/answer-index", std::ios::binary) << tides::encodeIndex(index);
    tides::StationConstants constants;
    constants.record = 0;
    constants.referenceRecord = 0;
    constants.name = "North";
    constants.firstYear = 2026;
    tides::Constituent m2;
    m2.speed = 1.405e-4;
    m2.amplitude = 1.5;
    m2.nodeFactor = {1, 1};
    m2.equilibrium = {0, 0};
    constants.constituents.push_back(m2);
    std::ofstream(dir + "/answer-constants", std::ios::binary) << tides::encodeConstants(constants);
    tides::CurrentConstants current;
    current.harmonic = constants;
    current.floodDirection = 45;
    current.slackBeforeFlood = std::chrono::minutes{20};
    std::ofstream(dir + "/answer-current", std::ios::binary) << tides::encodeCurrent(current);
    const tides::Harmonics small(dir + "/small-file", tides::StationCache(std::string()));
    std::vector<tides::CatalogueRecord> records;
    for (const tides::Harmonics::Record& record : small.records()) {
        records.push_back({0, record.entry, record.folded, record.tide, true, {}});
    }
    tides::CatalogueFile file;
    std::tie(file.firstYear, file.lastYear) = small.years();
    std::ofstream(dir + "/catalogue-index", std::ios::binary)
        << tides::encodeCatalogue({file}, records);
    return ok ? 0 : 1;
}
