#pragma once

#include "app/core/heightunits.h"
#include "app/core/tideevents.h"
#include "model/tideclock.h"
#include "tides/astro.h"
#include "tides/station.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <optional>
#include <utility>
#include <vector>

// Whole days of tide from a midnight: the station's in its own zone, or the one-tide model's
// in the user's zone.
struct TideDays {
    QString place;
    bool simpleModel = false;
    HeightUnits units = HeightUnits::Metres; // of the heights shown
    QTimeZone zone;
    QDate firstDay;
    std::vector<CTime> midnights; // each day's start, then the last day's end
    std::vector<std::pair<CTime, double>> curve;
    std::vector<TideEvent> events;
    // Sun and moon; the simple model has no place on Earth, so no sun.
    bool hasSun = false;
    bool sunUpAtStart = false;
    std::vector<tides::SunEvent> sun;
    std::vector<tides::MoonPhase> moon;

    CTime start() const { return midnights.front(); }
    CTime end() const { return midnights.back(); }
};

// The level the chart draws an event at: its height, or on the simple model's scale 1 for a
// high and 0 for a low.
double ChartLevel(const TideEvent& event);

// How far apart the curve's levels are taken.
inline constexpr std::int64_t kCurveStepSeconds = 600;

// The zone a station's days are counted in; the user's own for the simple model.
QTimeZone TideZone(const tides::Station* station);
QDateTime TideLocalTime(CTime moment, const QTimeZone& zone);
QDate DayOf(CTime moment, const QTimeZone& zone);

// `days` days from the midnight that starts firstDay, from the station or, without one, from
// the clock's reference high tide.
TideDays ComputeTideDays(const CTideClock& clock, const tides::Station* station, QDate firstDay,
                         int days, HeightUnits units);

// The table of highs and lows: day, time, kind and height (the simple model: level).
struct TideTableRow {
    QString day;
    QString time;
    QString kind;
    QString height;
};
QStringList TideTableHeader(const TideDays& days);
std::vector<TideTableRow> TideTableRows(const TideDays& days);
// The table with its header line as CSV (RFC 4180: CR LF line ends).
QString TideTableCsv(const TideDays& days);
// Rows as plain text, fields separated by tabs, one row a line, for the clipboard.
QString TideTableText(const std::vector<TideTableRow>& rows);

// What the simple model's caption says.
QString SimpleModelCaption();
