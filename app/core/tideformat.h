#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// The tide window's times and days, given in a zone of their own (the station's), in the clock
// format the user chose (model/tideformat.h); heights go through FormatLevel.
QString TideTimeText(const QDateTime& time); // "7:25 AM", or "07:25" on the 24-hour clock
QString TideDayText(QDate day);              // "Mon 12-21-2026", or e.g. "Mon 21.12.2026"
QString TideShortDayText(QDate day);         // "Mon 12-21", or e.g. "Mon 21.12"
