#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// The tide window's one formatter of times, days and heights, so that the user's choice of
// units and clock can be followed in one place.
QString TideTimeText(const QDateTime& time); // "7:25 AM"
QString TideDayText(QDate day);              // "Mon 12-21-2026"
QString TideShortDayText(QDate day);         // "Mon 12-21"
QString TideHeightText(double metres);       // "1.23 m"
