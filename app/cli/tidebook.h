#pragma once

#include "app/core/heightunits.h"
#include "display/tidechart.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

class CTideClock;
namespace tides
{
class Station;
}

// The tide book: whole months of highs and lows, a month a page or a grid, in the station's
// zone (the user's own for the one-tide model), as --table --month and --pdf give them.

// A high or low water as the book shows it, its time in the clock format the user chose.
struct TideBookEntry {
    bool high = true;
    QString time;
    QString height; // empty on the one-tide model
};

struct TideBookDay {
    QDate date;
    std::vector<TideBookEntry> entries;
    QString sun; // e.g. "↑7:21 AM ↓4:53 PM", "Sun down all day"; empty without a station
    // The moon's quarters that day: which, its time, and both in words ("Full moon 5:28 PM").
    struct Moon {
        TideChart::Quarter quarter = TideChart::Quarter::New;
        QString time;
        QString label;
    };
    std::vector<Moon> moons;
};

struct TideBookMonth {
    QDate first; // the month's first day
    std::vector<TideBookDay> days;
    // The month's changes of the zone's offset, e.g. "Sun 03-28: clocks go forward, CET to
    // CEST".
    QStringList clockChanges;
};

struct TideBook {
    QString place;    // the station's full name, or the stored place
    QString position; // e.g. "48°22.9'N 4°29.7'W"; empty for the one-tide model
    QString zone;     // e.g. "Europe/Paris"
    QString heights;  // e.g. "heights in metres above Lowest Astronomical Tide"
    QString source;   // where the times and heights come from, in a sentence
    QString licence;  // as the station's record gives it; may be empty
    std::vector<TideBookMonth> months;
};

// `months` months from the one that holds `firstMonth`, from the station or, without one,
// from the clock's reference high tide.
TideBook MakeTideBook(const CTideClock& clock, const tides::Station* station, QDate firstMonth,
                      int months, HeightUnits units);

// Why the station cannot give those months: the years its constants cover; empty when it can.
QString TideBookCoverage(const tides::Station* station, QDate firstMonth, int months);

// "January 2027"
QString TideMonthName(QDate day);

// The months as text for a terminal of 80 columns: a heading, then a line a day with its
// highs and lows (more than fit go on to a line of their own).
QString TideBookText(const TideBook& book);
