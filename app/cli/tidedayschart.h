#pragma once

#include "app/core/currentdays.h"
#include "app/core/tidedays.h"
#include "display/tidechart.h"

#include <optional>
#include <string>

// The days of tide as a chart, the one that --plot writes and the tide window shows: above the
// shared core, which builds without the drawing.

// The chart of the days, with a line at `marker` (the present or predicted moment) when it
// falls within them.
TideChart MakeTideChart(const TideDays& days, std::optional<CTime> marker,
                        const QString& markerLabel);
// Where that line stands on the chart, none outside the days.
std::optional<double> TideChartMarker(const TideDays& days, CTime marker);

// The line --plot writes above the chart: the place, what the heights stand on and the days,
// e.g. "Brest, France · heights in metres above Lowest Astronomical Tide · Mon 01-04 to Tue
// 01-05".
QString TideDaysCaption(const TideDays& days, const std::string& datum);
// The same line over a current's chart, naming its speeds in place of the heights.
QString CurrentDaysCaption(const CurrentDays& days);

// The chart of a current's days: the speed with flood above the zero line and ebb below, each
// slack and maximum marked with its time, speed and direction.
TideChart MakeCurrentChart(const CurrentDays& days, std::optional<CTime> marker,
                           const QString& markerLabel);
