#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// The tide window's one formatter of times and days, so that the user's choice of clock can
// be followed in one place; heights go through FormatLevel.
QString TideTimeText(const QDateTime& time); // "7:25 AM"
QString TideDayText(QDate day);              // "Mon 12-21-2026"
QString TideShortDayText(QDate day);         // "Mon 12-21"
