#pragma once

#include "app/core/currentdays.h"
#include "app/core/tidedays.h"
#include "display/tidechart.h"

#include <optional>

// The days of tide as a chart, the one that --plot writes and the tide window shows: above the
// shared core, which builds without the drawing.

// The chart of the days, with a line at `marker` (the present or predicted moment) when it
// falls within them.
TideChart MakeTideChart(const TideDays& days, std::optional<CTime> marker,
                        const QString& markerLabel);

// The chart of a current's days: the speed with flood above the zero line and ebb below, each
// slack and maximum marked with its time, speed and direction.
TideChart MakeCurrentChart(const CurrentDays& days, std::optional<CTime> marker,
                           const QString& markerLabel);
