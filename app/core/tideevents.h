#pragma once

#include "platform/ctime.h"

#include <optional>
#include <vector>

namespace tides
{
class Station;
}

// A high or low water as every view, file and reminder takes it: its time already the one
// minute it is shown and written at (NearestMinute).
struct TideEvent {
    CTime time;
    bool high = true;
    std::optional<double> level; // metres above the datum; none from the one-tide model
};

// The one producer of highs and lows: every one in [from, to), in time order, from a
// station ...
std::vector<TideEvent> TideEvents(const tides::Station& station, CTime from, CTime to);
// ... or from the one-tide model: its reference high water and every half period after it.
std::vector<TideEvent> TideEvents(CTime referenceHigh, CTime from, CTime to);
