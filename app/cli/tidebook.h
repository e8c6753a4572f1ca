#pragma once

#include "app/core/heightunits.h"
#include "display/tidebookpage.h"

#include <QDate>
#include <QString>

class CTideClock;
namespace tides
{
class Station;
}

// The tide book (display/tidebookpage.h) of a station or the one-tide model, and its months
// as text for --table --month.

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
