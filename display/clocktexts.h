#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

class CTideClock;

// One text of the clock view: its top left corner in the picture's drawing space and its
// letters (UTF-8).
struct ClockText {
    int x = 0;
    int y = 0;
    std::string text;
};

// Where each text stands in ClockTexts' list, which is the order the picture draws them.
enum ClockTextIndex : std::size_t {
    kPlaceText,
    kHighTideLabel,
    kHighTideTime,
    kTargetDate,
    kTargetTime,
    kLowTideLabel,
    kLowTideTime,
    kClockTextCount
};

using ClockTextList = std::array<ClockText, kClockTextCount>;

// The clock view's texts for the record as it stands: the place in capitals, "High Tide:"
// and the next high tide's time, the target's date and time, "Low Tide:" and the next low
// tide's time. The picture, the command line's texts and the screen readers' description all
// read this one list. Times are told in the record's zone (a followed station's), each with
// that zone's name where it is not the desktop's ("3:36 PM CET").
ClockTextList ClockTexts(const CTideClock& clock);

// "Rising" or "Falling": what the picture's arrow shows.
const char* TideDirection(const CTideClock& clock);

// The clock read out line by line, as the picture's rows read (texts on one row joined by a
// blank), then the direction: "DEEP RUN", "High Tide: 4:56 AM", "1-1-1995", "6:00 PM",
// "Low Tide: 10:43 PM", "Falling". For printing, and for a tooltip.
std::vector<std::string> ClockTextLines(const CTideClock& clock);
