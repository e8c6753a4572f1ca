#include "clocktexts.h"

#include "model/tideclock.h"
#include "model/tideformat.h"
#include "platform/textcase.h"

ClockTextList ClockTexts(const CTideClock& clock)
{
    const CalendarZoneScope zone(clock.Zone());
    return {{
        {312, 25, UpperCasePlace(clock.m_strPlace)},
        {320, 130, "High Tide:"},
        {600, 130, FormatTimeOfDayInZone(NearestMinute(clock.m_timeNextHigh))},
        {555, 312, FormatDate(clock.m_timeTarget)},
        {555, 365, FormatTimeOfDayInZone(clock.m_timeTarget)},
        {320, 508, "Low Tide:"},
        {600, 508, FormatTimeOfDayInZone(NearestMinute(clock.m_timeNextLow))},
    }};
}

const char* TideDirection(const CTideClock& clock)
{
    return clock.m_bRising == 1 ? "Rising" : "Falling";
}

std::vector<std::string> ClockTextLines(const CTideClock& clock)
{
    std::vector<std::string> lines;
    int row = 0;
    for (const ClockText& text : ClockTexts(clock)) {
        // The two texts at y 130 become one line, "High Tide:" plus its time.
        if (!lines.empty() && text.y == row) {
            lines.back() += ' ' + text.text;
        } else {
            lines.push_back(text.text);
            row = text.y;
        }
    }
    lines.push_back(TideDirection(clock));
    return lines;
}
