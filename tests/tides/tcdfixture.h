#pragma once

#include <string>

// A small harmonics file written through libtcd, with constants simple enough to predict by
// hand: one constituent (M2, equilibrium argument 0, node factor 1) in 2026 and 2027.
//   record 0  "Pier 22½, Testing Bay": reference, metres, datum 2.0, amplitude 1.5, epoch 90°
//             on the meridian of UTC−8 (zone_offset −800), zone America/Los_Angeles
//   record 1  "Pier 22½ Annex, Testing Bay": subordinate of record 0, levels in feet, high
//             water 1 h 30 min later, × 0.5, + 1 ft; low water 45 min earlier, − 1 ft
//   record 2  "Testing Narrows Current": a current in knots
// Returns false when the file cannot be written. Call it before any Harmonics is used:
// libtcd keeps one open file for the whole process.
bool writeTcdFixture(const std::string& path);

// M2's speed in degrees per hour, as the fixture stores it.
constexpr double kFixtureM2Speed = 28.9841042;
