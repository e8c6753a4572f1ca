#pragma once

#include "platform/ctime.h"

#include <optional>
#include <vector>

namespace tides
{
class Station;
}

struct TideEvent {
    CTime time;
    bool high = true;
    std::optional<double> level; // metres above the datum; none from the one-tide model
};

// Every high and low water in [from, to), in time order, from a station ...
std::vector<TideEvent> TideEvents(const tides::Station& station, CTime from, CTime to);
// ... or from the one-tide model: its reference high water and every half period after it.
std::vector<TideEvent> TideEvents(CTime referenceHigh, CTime from, CTime to);
