#include "app/core/tideformat.h"

#include <QLocale>

QString TideTimeText(const QDateTime& time)
{
    // The clock's own form: 12-hour dial, no leading zero, two-digit minutes.
    return QLocale::c().toString(time.time(), QStringLiteral("h:mm AP"));
}

QString TideDayText(QDate day)
{
    return QLocale::c().toString(day, QStringLiteral("ddd M-d-yyyy"));
}

QString TideShortDayText(QDate day)
{
    return QLocale::c().toString(day, QStringLiteral("ddd M-d"));
}
