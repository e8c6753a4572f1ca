#pragma once

#include <string>

// A small harmonics file written through libtcd, with constants simple enough to predict by
// hand: one constituent (M2, equilibrium argument 0, node factor 1) in 2026 and 2027.
//   record 0  "Pier 22½, Testing Bay": reference, metres, datum 2.0, amplitude 1.5, epoch 90°
//             on the meridian of UTC−8 (zone_offset −800), zone America/Los_Angeles
//   record 1  "Pier 22½ Annex, Testing Bay": subordinate of record 0, levels in feet, high
//             water 1 h 30 min later, × 0.5, + 1 ft; low water 45 min earlier, − 1 ft
//   record 2  "Testing Narrows Current": a current in knots
// Texts of the reference station (record 0) that a test may change; ISO 8859-1 or UTF-8 bytes.
struct TcdFixtureTexts {
    std::string name = "Pier 22\xBD, Testing Bay";
    std::string zone = ":America/Los_Angeles";
    std::string notes;
    std::string agency;
    std::string stationId;
    // With a record 3 "Pier 22½ Annex Steps, Testing Bay": a subordinate of the subordinate
    // record 1, as a file may hold.
    bool annexOfAnnex = false;
    // The years of the constituent tables (each with equilibrium argument 0, node factor 1).
    int firstYear = 2026;
    int years = 2;
};
// Returns false when the file cannot be written. libtcd keeps one open file for the whole
// process: the program reads files only in reader processes, so a test may write at any time.
bool writeTcdFixture(const std::string& path, const TcdFixtureTexts& texts = {});

// M2's speed in degrees per hour, as the fixture stores it.
constexpr double kFixtureM2Speed = 28.9841042;
