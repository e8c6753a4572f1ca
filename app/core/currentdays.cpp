#include "app/core/currentdays.h"

#include "app/core/stationsource.h"
#include "app/core/tideformat.h"
#include "model/tideformat.h"

#include <QDateTime>

#include <cmath>

QTimeZone CurrentZone(const tides::CurrentStation& station)
{
    const QTimeZone zone(QByteArray::fromStdString(station.info().timeZone));
    return zone.isValid() ? zone : QTimeZone::utc();
}

CurrentDays ComputeCurrentDays(const tides::CurrentStation& station, QDate firstDay, int days)
{
    CurrentDays result;
    TideDays& shown = result.days;
    const tides::StationInfo& info = station.info();
    shown.place = QString::fromStdString(info.name);
    shown.zone = CurrentZone(station);
    shown.firstDay = firstDay;
    for (int day = 0; day <= days; ++day) {
        const QDateTime midnight(firstDay.addDays(day), QTime(0, 0), shown.zone);
        shown.midnights.push_back(CTime(midnight.toSecsSinceEpoch()));
    }
    const tides::Instant start = ToInstant(shown.start());
    const tides::Instant end = ToInstant(shown.end());
    for (CTime time = shown.start(); time <= shown.end();
         time = time + CTimeSpan(kCurveStepSeconds)) {
        shown.curve.emplace_back(time, station.speed(ToInstant(time)));
    }
    for (tides::CurrentEvent event : station.events(start, end)) {
        event.time = ToInstant(NearestMinute(ToCTime(event.time)));
        // Marks of the flood stand above the curve, of the ebb below it.
        shown.events.push_back({ToCTime(event.time), event.knots >= 0, event.knots});
        result.events.push_back(event);
    }
    shown.hasSun = true;
    shown.sunUpAtStart = tides::SunUp(start, info.latitude, info.longitude);
    shown.sun = tides::SunEvents(info.latitude, info.longitude, start, end);
    shown.moon = tides::MoonPhases(start, end);
    return result;
}

QString CurrentEventName(tides::CurrentEventType type)
{
    using Type = tides::CurrentEventType;
    switch (type) {
    case Type::SlackBeforeFlood:
        return QStringLiteral("Slack, flood begins");
    case Type::SlackBeforeEbb:
        return QStringLiteral("Slack, ebb begins");
    case Type::MaxFlood:
        return QStringLiteral("Max flood");
    case Type::MaxEbb:
        return QStringLiteral("Max ebb");
    case Type::MinFlood:
        return QStringLiteral("Min flood");
    case Type::MinEbb:
        return QStringLiteral("Min ebb");
    }
    return {};
}

QString KnotsText(double knots)
{
    const double tenths = std::round(knots * 10) / 10;
    return QString::number(tenths == 0 ? 0.0 : tenths, 'f', 1);
}

QString DirectionText(std::optional<int> degrees)
{
    return degrees ? QString::asprintf("%03d°", *degrees) : QString();
}

QString CurrentSpeedText(const tides::CurrentEvent& event)
{
    if (tides::isSlack(event.type)) {
        return QStringLiteral("slack");
    }
    QString text = KnotsText(event.knots) + QStringLiteral(" kn");
    if (event.direction) {
        text += u' ' + DirectionText(event.direction);
    }
    return text;
}

std::vector<TideEvent> SlackWaters(const tides::CurrentStation& station, CTime from, CTime to)
{
    std::vector<TideEvent> slacks;
    for (const tides::CurrentEvent& event : station.events(ToInstant(from), ToInstant(to))) {
        if (tides::isSlack(event.type)) {
            slacks.push_back({NearestMinute(ToCTime(event.time)), true, std::nullopt});
        }
    }
    return slacks;
}

QStringList CurrentTableHeader()
{
    return {QStringLiteral("Day"), QStringLiteral("Time"), QStringLiteral("Current"),
            QStringLiteral("Speed")};
}

std::vector<TideTableRow> CurrentTableRows(const CurrentDays& days)
{
    std::vector<TideTableRow> rows;
    for (const tides::CurrentEvent& event : days.events) {
        const QDateTime local =
            QDateTime::fromSecsSinceEpoch(event.time.time_since_epoch().count(), days.days.zone);
        rows.push_back({TideDayText(local.date()), TideTimeText(local),
                        CurrentEventName(event.type), CurrentSpeedText(event)});
    }
    return rows;
}
