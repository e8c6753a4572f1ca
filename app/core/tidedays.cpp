#include "app/core/tidedays.h"

#include "app/core/stationsource.h"
#include "app/core/tideformat.h"
#include "model/tidecurve.h"

#include <QDateTime>

#include <algorithm>
#include <cstdlib>

namespace
{

// No field holds a comma, a quote or a line break, so none needs quoting (RFC 4180).
QString csvLine(const QStringList& fields)
{
    return fields.join(u',') + QStringLiteral("\r\n");
}

} // namespace

QTimeZone TideZone(const tides::Station* station)
{
    if (station) {
        // A zone the system does not know is UTC, as the station's calendar takes it.
        const QTimeZone zone(QByteArray::fromStdString(station->info().timeZone));
        return zone.isValid() ? zone : QTimeZone::utc();
    }
    return QTimeZone::systemTimeZone();
}

QDateTime TideLocalTime(CTime moment, const QTimeZone& zone)
{
    return QDateTime::fromSecsSinceEpoch(moment.GetTime(), zone);
}

QDate DayOf(CTime moment, const QTimeZone& zone)
{
    return TideLocalTime(moment, zone).date();
}

TideDays ComputeTideDays(const CTideClock& clock, const tides::Station* station, QDate firstDay,
                         int days, HeightUnits units)
{
    TideDays result;
    result.units = units;
    result.simpleModel = station == nullptr;
    result.place = station ? QString::fromStdString(station->info().name)
                           : QString::fromStdString(clock.m_strPlace);
    result.zone = TideZone(station);
    result.firstDay = firstDay;
    for (int day = 0; day <= days; ++day) {
        // A midnight a zone skips comes out as the first moment after it.
        const QDateTime midnight(firstDay.addDays(day), QTime(0, 0), result.zone);
        result.midnights.push_back(CTime(midnight.toSecsSinceEpoch()));
    }
    const CTime start = result.start();
    const CTime end = result.end();
    for (CTime time = start; time <= end; time = time + CTimeSpan(kCurveStepSeconds)) {
        const double level =
            station ? station->level(ToInstant(time)) : TwelfthsLevel(clock.m_timeHigh, time);
        result.curve.emplace_back(time, level);
    }
    result.events =
        station ? TideEvents(*station, start, end) : TideEvents(clock.m_timeHigh, start, end);
    if (station) {
        const tides::StationInfo& info = station->info();
        result.hasSun = true;
        result.sunUpAtStart = tides::SunUp(ToInstant(start), info.latitude, info.longitude);
        result.sun =
            tides::SunEvents(info.latitude, info.longitude, ToInstant(start), ToInstant(end));
    }
    result.moon = tides::MoonPhases(ToInstant(start), ToInstant(end));
    return result;
}

double ChartLevel(const TideEvent& event)
{
    return event.level.value_or(event.high ? 1.0 : 0.0);
}

QStringList TideTableHeader(const TideDays& days)
{
    return {QStringLiteral("Day"), QStringLiteral("Time"), QStringLiteral("Tide"),
            days.simpleModel ? QStringLiteral("Level") : QStringLiteral("Height")};
}

std::vector<TideTableRow> TideTableRows(const TideDays& days)
{
    std::vector<TideTableRow> rows;
    for (const TideEvent& event : days.events) {
        const QDateTime local = TideLocalTime(event.time, days.zone);
        rows.push_back({TideDayText(local.date()), TideTimeText(local),
                        event.high ? QStringLiteral("High") : QStringLiteral("Low"),
                        event.level ? FormatLevel(*event.level, days.units)
                                    : QString::number(ChartLevel(event), 'f', 0)});
    }
    return rows;
}

QString TideTableCsv(const TideDays& days)
{
    // Each row says its offset from UTC, so that its time is one moment wherever it is read.
    QString csv = csvLine(TideTableHeader(days) << QStringLiteral("UTC offset"));
    const std::vector<TideTableRow> rows = TideTableRows(days);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const TideTableRow& row = rows[i];
        const int offset = TideLocalTime(days.events[i].time, days.zone).offsetFromUtc();
        const QString offsetText =
            QString::asprintf("%c%02d:%02d", offset < 0 ? '-' : '+', std::abs(offset) / 3600,
                              std::abs(offset) / 60 % 60);
        csv += csvLine({row.day, row.time, row.kind, row.height, offsetText});
    }
    return csv;
}

QString TideTableText(const std::vector<TideTableRow>& rows)
{
    QString text;
    for (const TideTableRow& row : rows) {
        text += QStringList{row.day, row.time, row.kind, row.height}.join(u'\t') + u'\n';
    }
    return text;
}

QString SimpleModelCaption()
{
    return QStringLiteral("The simple model of one tide: high and low water every 6 h 12 min "
                          "30 s from your reference high tide, the level between them by the "
                          "rule of twelfths, as a fraction of the range (0 low, 1 high). It is "
                          "not a prediction for a real station.");
}
