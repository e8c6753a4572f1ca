#include "app/cli/tidebook.h"

#include "app/cli/tidedayschart.h"
#include "app/core/quotedtext.h"
#include "app/core/stationsource.h"
#include "app/core/tidedays.h"
#include "app/core/tideformat.h"
#include "model/tideclock.h"
#include "model/tideformat.h"
#include "tides/coefficient.h"
#include "tides/harmonics.h"
#include "tides/texts.h"
#include "tides/tideperiods.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace
{

constexpr qsizetype kColumns = 80;

QString shown(const std::string& text)
{
    return QString::fromStdString(tides::shownText(text));
}

// Degrees and minutes to a tenth: "48°22.9'N".
QString angleText(double degrees, char positive, char negative)
{
    const double tenths = std::round(std::abs(degrees) * 600);
    const int whole = int(tenths / 600);
    const double minutes = (tenths - whole * 600.0) / 10;
    return QStringLiteral("%1\u00b0%2'%3")
        .arg(whole)
        .arg(minutes, 0, 'f', 1)
        .arg(QChar::fromLatin1(degrees < 0 ? negative : positive));
}

QString sourceText(const tides::StationInfo& info)
{
    QString text = QStringLiteral("Predicted by EBBMARK from the station's harmonic constants");
    QStringList origin;
    if (!info.source.empty()) {
        origin << QStringLiteral("source: ") + shown(info.source);
    }
    if (!info.file.empty()) {
        origin << QStringLiteral("file: ") + shown(info.file);
    }
    if (!origin.isEmpty()) {
        text += QStringLiteral(" (") + origin.join(QStringLiteral("; ")) + u')';
    }
    return text + u'.';
}

QString modelSourceText(const CTideClock& clock)
{
    return QStringLiteral("Predicted by EBBMARK from one observed high water (%1 %2), a high and "
                          "a low every 6 hours 12 minutes 30 seconds; no heights.")
        .arg(QString::fromStdString(FormatDate(clock.m_timeHigh)),
             QString::fromStdString(FormatTimeOfDay(clock.m_timeHigh)));
}

// Where the zone's offset differs at the end of a day from its start.
QStringList clockChanges(const TideDays& days)
{
    QStringList changes;
    for (std::size_t i = 0; i + 1 < days.midnights.size(); ++i) {
        const QDateTime from = TideLocalTime(days.midnights[i], days.zone);
        const QDateTime to = TideLocalTime(days.midnights[i + 1], days.zone);
        if (from.offsetFromUtc() != to.offsetFromUtc()) {
            changes << QStringLiteral("%1: clocks go %2, %3 to %4")
                           .arg(TideShortDayText(from.date()),
                                to.offsetFromUtc() > from.offsetFromUtc()
                                    ? QStringLiteral("forward")
                                    : QStringLiteral("back"),
                                from.timeZoneAbbreviation(), to.timeZoneAbbreviation());
        }
    }
    return changes;
}

QString periodText(tides::TidePeriod period)
{
    return period == tides::TidePeriod::Spring ? QStringLiteral("Spring") : QStringLiteral("Neap");
}

TideBookMonth bookMonth(const TideDays& days, const tides::Station* station)
{
    const TideChart chart = MakeTideChart(days, std::nullopt, {});
    // As --table gives them: the coefficient in France, spring and neap tides at a station.
    const bool france = station && tides::InFrance(station->info().timeZone);
    const std::vector<tides::TidePeriodMark> periods =
        station ? tides::TidePeriodMarks(*station, ToInstant(days.start()), ToInstant(days.end()))
                : std::vector<tides::TidePeriodMark>{};
    TideBookMonth month;
    month.first = days.firstDay;
    month.name = TideMonthName(days.firstDay);
    month.clockChanges = clockChanges(days);
    for (std::size_t i = 0; i < chart.days.size(); ++i) {
        const double from = chart.days[i].at;
        const double to = i + 1 < chart.days.size() ? chart.days[i + 1].at : chart.length;
        TideBookDay day;
        day.date = days.firstDay.addDays(qint64(i));
        day.sun = chart.days[i].sunShort;
        for (const TideChart::Mark& mark : chart.marks) {
            if (mark.at >= from && mark.at < to) {
                const CTime time = days.start() + CTimeSpan(std::int64_t(mark.at));
                day.entries.push_back(
                    {mark.high, mark.time, days.simpleModel ? QString() : mark.height,
                     france && mark.high ? QString::number(tides::TideCoefficient(ToInstant(time)))
                                         : QString()});
            }
        }
        for (const TideChart::Moon& moon : chart.moons) {
            if (moon.at >= from && moon.at < to) {
                const CTime time = days.start() + CTimeSpan(std::int64_t(moon.at));
                day.moons.push_back(
                    {moon.quarter, TideTimeText(TideLocalTime(time, days.zone)), moon.label});
            }
        }
        for (const tides::TidePeriodMark& period : periods) {
            if (DayOf(ToCTime(period.time), days.zone) == day.date) {
                day.period = periodText(period.period);
            }
        }
        month.days.push_back(std::move(day));
    }
    return month;
}

// "H  3:12 PM  6.41": the height's figure, whose unit the heading names; the parts as wide as
// the widest of the book so that the columns line up.
QString figure(const TideBookEntry& entry)
{
    return entry.height.section(u' ', 0, 0);
}

struct EntryWidths {
    qsizetype time = 0;
    qsizetype height = 0;
    qsizetype coefficient = 0;
};

QString entryText(const TideBookEntry& entry, const EntryWidths& widths)
{
    QString text = (entry.high ? QStringLiteral("H ") : QStringLiteral("L ")) +
                   entry.time.rightJustified(widths.time);
    if (widths.height > 0) {
        text += u' ' + figure(entry).rightJustified(widths.height);
    }
    // "c95" after a high; a low leaves the room blank so that the columns stay in line.
    if (widths.coefficient > 0) {
        text += (entry.coefficient.isEmpty() ? QString() : QStringLiteral(" c") + entry.coefficient)
                    .leftJustified(2 + widths.coefficient);
    }
    return text;
}

// A low's blank coefficient leaves no spaces at the end of a line.
QString endOfLine(QString line)
{
    while (line.endsWith(u' ')) {
        line.chop(1);
    }
    return line + u'\n';
}

} // namespace

TideBook MakeTideBook(const CTideClock& clock, const tides::Station* station, QDate firstMonth,
                      int months, HeightUnits units)
{
    TideBook book;
    const QDate first(firstMonth.year(), firstMonth.month(), 1);
    for (int i = 0; i < months; ++i) {
        const QDate start = first.addMonths(i);
        const TideDays days = ComputeTideDays(clock, station, start, start.daysInMonth(), units);
        if (i == 0) {
            book.place = shown(days.place.toStdString());
            book.zone = QString::fromUtf8(days.zone.id());
        }
        book.months.push_back(bookMonth(days, station));
    }
    if (station) {
        const tides::StationInfo& info = station->info();
        book.position =
            angleText(info.latitude, 'N', 'S') + u' ' + angleText(info.longitude, 'E', 'W');
        book.heights = QStringLiteral("heights in %1 above %2")
                           .arg(HeightUnitsName(units),
                                info.datum.empty() ? QStringLiteral("the station's chart datum")
                                                   : shown(info.datum));
        book.source = sourceText(info);
        book.licence = shown(tides::licenceOf(info));
    } else {
        book.heights = QStringLiteral("the one-tide model: no heights");
        book.source = modelSourceText(clock);
    }
    return book;
}

QString TideBookCoverage(const tides::Station* station, QDate firstMonth, int months)
{
    if (!station) {
        return {};
    }
    const QTimeZone zone = TideZone(station);
    const QDate first(firstMonth.year(), firstMonth.month(), 1);
    const CTime from(QDateTime(first, QTime(0, 0), zone).toSecsSinceEpoch());
    const CTime to(QDateTime(first.addMonths(months), QTime(0, 0), zone).toSecsSinceEpoch());
    return station->covers(ToInstant(from), ToInstant(to))
               ? QString()
               : QString::fromStdString(station->yearsCovered());
}

QString TideMonthName(QDate day)
{
    return QLocale::c().toString(day, QStringLiteral("MMMM yyyy"));
}

QString TideBookText(const TideBook& book)
{
    EntryWidths widths;
    for (const TideBookMonth& month : book.months) {
        for (const TideBookDay& day : month.days) {
            for (const TideBookEntry& entry : day.entries) {
                widths.time = std::max(widths.time, entry.time.size());
                widths.height = std::max(widths.height, figure(entry).size());
                widths.coefficient = std::max(widths.coefficient, entry.coefficient.size());
            }
        }
    }
    static constexpr qsizetype kDayWidth = 6; // "Mon 01"
    static constexpr qsizetype kGap = 2;
    const qsizetype entryWidth = 2 + widths.time + (widths.height > 0 ? 1 + widths.height : 0) +
                                 (widths.coefficient > 0 ? 2 + widths.coefficient : 0);
    const qsizetype perLine = std::max<qsizetype>(1, (kColumns - kDayWidth) / (kGap + entryWidth));
    QString text;
    for (const TideBookMonth& month : book.months) {
        if (!text.isEmpty()) {
            text += u'\n';
        }
        text += ListedText(book.place) + u'\n';
        text += month.name + QStringLiteral("; times in ") + EscapedText(book.zone) + u'\n' +
                EscapedText(book.heights) + u'\n';
        if (widths.coefficient > 0) {
            text += QStringLiteral("c: the French tide coefficient of the high water\n");
        }
        for (const QString& change : month.clockChanges) {
            text += EscapedText(change) + u'\n';
        }
        for (const TideBookDay& day : month.days) {
            QString line = QLocale::c().toString(day.date, QStringLiteral("ddd dd"));
            for (std::size_t i = 0; i < day.entries.size(); ++i) {
                if (i > 0 && qsizetype(i) % perLine == 0) {
                    text += endOfLine(line);
                    line = QString(kDayWidth, u' ');
                }
                line += QString(kGap, u' ') + entryText(day.entries[i], widths);
            }
            if (!day.period.isEmpty()) {
                const QString period = QString(kGap, u' ') + day.period;
                if (line.size() + period.size() > kColumns) {
                    text += endOfLine(line);
                    line = QString(kDayWidth, u' ');
                }
                line += period;
            }
            text += endOfLine(line);
        }
    }
    return text;
}
