#include "app/core/tidedays.h"

#include "app/core/stationsource.h"
#include "app/core/tideformat.h"
#include "display/tidechart.h"
#include "model/tidecurve.h"

#include <QDateTime>

#include <algorithm>
#include <cstdlib>

namespace
{

constexpr std::int64_t kTickSeconds = 6 * 3600;
constexpr double kMetresPerFoot = 0.3048;

QDateTime inZone(CTime time, const QTimeZone& zone)
{
    return QDateTime::fromSecsSinceEpoch(time.GetTime(), zone);
}

// No field holds a comma, a quote or a line break, so none needs quoting (RFC 4180).
QString csvLine(const QStringList& fields)
{
    return fields.join(u',') + QStringLiteral("\r\n");
}

TideChart::Quarter chartQuarter(tides::MoonQuarter quarter)
{
    switch (quarter) {
    case tides::MoonQuarter::New:
        return TideChart::Quarter::New;
    case tides::MoonQuarter::FirstQuarter:
        return TideChart::Quarter::FirstQuarter;
    case tides::MoonQuarter::Full:
        return TideChart::Quarter::Full;
    case tides::MoonQuarter::LastQuarter:
        break;
    }
    return TideChart::Quarter::LastQuarter;
}

QString quarterName(tides::MoonQuarter quarter)
{
    switch (quarter) {
    case tides::MoonQuarter::New:
        return QStringLiteral("New moon");
    case tides::MoonQuarter::FirstQuarter:
        return QStringLiteral("First quarter");
    case tides::MoonQuarter::Full:
        return QStringLiteral("Full moon");
    case tides::MoonQuarter::LastQuarter:
        break;
    }
    return QStringLiteral("Last quarter");
}

// The day's sunrise and sunset, in words or with arrows, or why there is none.
QString sunText(const TideDays& days, CTime from, CTime to, bool arrows)
{
    QStringList parts;
    for (const tides::SunEvent& event : days.sun) {
        const CTime time = ToCTime(event.time);
        if (time >= from && time < to) {
            const QString rise = arrows ? QStringLiteral("\u2191") : QStringLiteral("Sunrise ");
            const QString set = arrows ? QStringLiteral("\u2193") : QStringLiteral("Sunset ");
            parts << (event.rise ? rise : set) + TideTimeText(inZone(time, days.zone));
        }
    }
    if (!parts.isEmpty()) {
        return parts.join(arrows ? QStringLiteral(" ") : QStringLiteral(", "));
    }
    // No rise or set all day: the sun stays where it stood at the day's start.
    bool up = days.sunUpAtStart;
    for (const tides::SunEvent& event : days.sun) {
        if (ToCTime(event.time) < from) {
            up = event.rise;
        }
    }
    return up ? QStringLiteral("Sun up all day") : QStringLiteral("Sun down all day");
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

QDate DayOf(CTime moment, const QTimeZone& zone)
{
    return inZone(moment, zone).date();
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
    if (station) {
        for (const tides::Extreme& extreme : station->extremes(ToInstant(start), ToInstant(end))) {
            result.events.push_back({ToCTime(extreme.time), extreme.high, extreme.level});
        }
        const tides::StationInfo& info = station->info();
        result.hasSun = true;
        result.sunUpAtStart = tides::SunUp(ToInstant(start), info.latitude, info.longitude);
        result.sun =
            tides::SunEvents(info.latitude, info.longitude, ToInstant(start), ToInstant(end));
    } else {
        for (const ModelTide& tide : ModelTides(clock.m_timeHigh, start, end)) {
            result.events.push_back({tide.time, tide.high, tide.high ? 1.0 : 0.0});
        }
    }
    result.moon = tides::MoonPhases(ToInstant(start), ToInstant(end));
    return result;
}

QStringList TideTableHeader(const TideDays& days)
{
    return {QStringLiteral("Day"), QStringLiteral("Time"), QStringLiteral("Tide"),
            days.simpleModel ? QStringLiteral("Level") : QStringLiteral("Height")};
}

std::vector<TideTableRow> TideTableRows(const TideDays& days)
{
    std::vector<TideTableRow> rows;
    for (const TideDayEvent& event : days.events) {
        const QDateTime local = inZone(event.time, days.zone);
        rows.push_back({TideDayText(local.date()), TideTimeText(local),
                        event.high ? QStringLiteral("High") : QStringLiteral("Low"),
                        days.simpleModel ? QString::number(event.level, 'f', 0)
                                         : FormatLevel(event.level, days.units)});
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
        const int offset = inZone(days.events[i].time, days.zone).offsetFromUtc();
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

TideChart MakeTideChart(const TideDays& days, std::optional<CTime> marker,
                        const QString& markerLabel)
{
    TideChart chart;
    const CTime start = days.start();
    const auto at = [start](CTime time) { return double((time - start).GetTotalSeconds()); };
    chart.length = at(days.end());
    chart.datumZero = !days.simpleModel;
    const bool feet = days.units == HeightUnits::Feet;
    chart.unit = days.simpleModel ? QString() : feet ? QStringLiteral("ft") : QStringLiteral("m");
    // The chart's levels in the unit its heights are read in.
    const double scale = !days.simpleModel && feet ? 1 / kMetresPerFoot : 1.0;
    for (const auto& [time, level] : days.curve) {
        chart.curve.emplace_back(at(time), level * scale);
    }
    for (const TideDayEvent& event : days.events) {
        chart.marks.push_back({at(event.time), event.level * scale, event.high,
                               TideTimeText(inZone(event.time, days.zone)),
                               days.simpleModel
                                   ? (event.high ? QStringLiteral("High") : QStringLiteral("Low"))
                                   : FormatLevel(event.level, days.units)});
    }
    for (std::size_t day = 0; day + 1 < days.midnights.size(); ++day) {
        const CTime from = days.midnights[day];
        const CTime to = days.midnights[day + 1];
        chart.days.push_back({at(from), TideShortDayText(days.firstDay.addDays(qint64(day))),
                              days.hasSun ? sunText(days, from, to, false) : QString(),
                              days.hasSun ? sunText(days, from, to, true) : QString()});
        for (std::int64_t tick = kTickSeconds; tick < (to - from).GetTotalSeconds();
             tick += kTickSeconds) {
            const CTime time = from + CTimeSpan(tick);
            chart.ticks.emplace_back(at(time), TideTimeText(inZone(time, days.zone)));
        }
    }
    if (days.hasSun) {
        bool night = !days.sunUpAtStart;
        double nightFrom = 0;
        for (const tides::SunEvent& event : days.sun) {
            if (!event.rise) {
                night = true;
                nightFrom = at(ToCTime(event.time));
            } else if (night) {
                chart.nights.emplace_back(nightFrom, at(ToCTime(event.time)));
                night = false;
            }
        }
        if (night) {
            chart.nights.emplace_back(nightFrom, chart.length);
        }
    }
    for (const tides::MoonPhase& phase : days.moon) {
        const CTime time = ToCTime(phase.time);
        chart.moons.push_back(
            {at(time), chartQuarter(phase.quarter),
             quarterName(phase.quarter) + u' ' + TideTimeText(inZone(time, days.zone))});
    }
    if (marker && *marker >= start && *marker <= days.end()) {
        chart.marker = at(*marker);
        chart.markerLabel = markerLabel;
    }
    return chart;
}
