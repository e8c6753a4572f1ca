#pragma once

#include "app/core/heightunits.h"
#include "platform/ctime.h"
#include "tides/astro.h"
#include "tides/levelwindows.h"
#include "tides/tideperiods.h"

#include <QString>

#include <vector>

namespace tides
{
class Station;
struct StationInfo;
} // namespace tides

// Which part of a window counts: all of it, or only while the sun is up (optionally with
// civil twilight).
enum class DaylightRule { Any, Sunlight, CivilTwilight };

// When the water is below (or above) a level: for a station in metres above its chart datum,
// for the one-tide model as a share of the range (0 at low water, 1 at high water).
struct LevelWindowRequest {
    double level = 0;
    tides::LevelSide side = tides::LevelSide::Below;
    DaylightRule daylight = DaylightRule::Any;
};

// One window, to the minute as the table's times are.
struct LevelWindow {
    CTime start;
    CTime end;
    int minutes() const { return static_cast<int>((end - start).GetTotalSeconds() / 60); }
};

// The windows in [from, to), cut at either end, from the station or else from the one-tide
// model's reference high water (which has no place, so no daylight: DaylightRule is ignored).
// Throws tides::HarmonicsError where the station cannot predict.
std::vector<LevelWindow> ComputeLevelWindows(const tides::Station* station, CTime referenceHigh,
                                             const LevelWindowRequest& request, CTime from,
                                             CTime to);

// Whether a table shows Brest's coefficient at `station`: in France, or anywhere when asked.
bool ShowsCoefficient(const tides::StationInfo& station, bool everywhere);

// "Below 1.20 m", "Above 40 % of the range", with " in daylight" or " in daylight or civil
// twilight".
QString LevelWindowHeading(const LevelWindowRequest& request, bool simpleModel, HeightUnits units);

// "3 h 21 min", "45 min", "2 h".
QString DurationText(int minutes);

// "Moonrise (62 % lit)", "Moonset (3 % lit)".
QString MoonEventText(const tides::MoonEvent& event);
// "Spring tides, 1 d 12 h after the full moon": the age of the tide to the hour.
QString TidePeriodText(const tides::TidePeriodMark& mark);
