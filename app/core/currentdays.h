#pragma once

#include "app/core/tidedays.h"
#include "app/core/tideevents.h"
#include "tides/current.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// Whole days of a current station from a midnight in its zone: `days` holds the speed curve
// (knots, flood positive) and the sun and moon as for tides, `events` its slacks and maxima
// with times to the minute.
struct CurrentDays {
    TideDays days;
    std::vector<tides::CurrentEvent> events;
};

// The zone a current station's days are counted in: its own, else UTC.
QTimeZone CurrentZone(const tides::CurrentStation& station);
// Throws tides::HarmonicsError outside the years the station's file covers.
CurrentDays ComputeCurrentDays(const tides::CurrentStation& station, QDate firstDay, int days);

// "Max flood", "Slack, ebb begins", ...
QString CurrentEventName(tides::CurrentEventType type);
// "2.4 kn 064°", "-1.8 kn", or "slack"
QString CurrentSpeedText(const tides::CurrentEvent& event);
// Tenths of a knot, as published tables give them.
QString KnotsText(double knots);
// "098°", or nothing
QString DirectionText(std::optional<int> degrees);

// The slack waters in [from, to), as events a reminder is set before (no level).
std::vector<TideEvent> SlackWaters(const tides::CurrentStation& station, CTime from, CTime to);

// The table of slacks and maxima: day, time, event and speed with direction.
QStringList CurrentTableHeader();
std::vector<TideTableRow> CurrentTableRows(const CurrentDays& days);
