#include "app/core/tideformat.h"

#include "model/tideformat.h"

#include <QLocale>

namespace
{

// The numbers of a date in the order and with the separator of the clock format.
QString dateNumbers(QDate day, bool withYear)
{
    const ClockFormat& format = CurrentClockFormat();
    const int width = format.padDayMonth ? 2 : 0;
    const QString dayText = QStringLiteral("%1").arg(day.day(), width, 10, QChar(u'0'));
    const QString month = QStringLiteral("%1").arg(day.month(), width, 10, QChar(u'0'));
    const QString year = QString::number(day.year());
    const QChar separator = QChar::fromLatin1(format.separator);
    QStringList parts;
    switch (format.order) {
    case DateOrder::MonthDayYear:
        parts = {month, dayText, year};
        break;
    case DateOrder::DayMonthYear:
        parts = {dayText, month, year};
        break;
    case DateOrder::YearMonthDay:
        parts = {year, month, dayText};
        break;
    }
    if (!withYear) {
        parts.removeAll(year);
    }
    return parts.join(separator);
}

} // namespace

QString TideTimeText(const QDateTime& time)
{
    // The clock's own form or the 24-hour clock, as the clock writes them.
    return QLocale::c().toString(time.time(), CurrentClockFormat().twentyFourHour
                                                  ? QStringLiteral("HH:mm")
                                                  : QStringLiteral("h:mm AP"));
}

QString TideDayText(QDate day)
{
    return QLocale::c().toString(day, QStringLiteral("ddd ")) + dateNumbers(day, true);
}

QString TideShortDayText(QDate day)
{
    return QLocale::c().toString(day, QStringLiteral("ddd ")) + dateNumbers(day, false);
}
