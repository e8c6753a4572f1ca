#include "app/cli/tidedayschart.h"

#include "app/core/heightunits.h"
#include "app/core/stationsource.h"
#include "app/core/tideformat.h"

namespace
{

constexpr std::int64_t kTickSeconds = 6 * 3600;
constexpr double kMetresPerFoot = 0.3048;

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
            parts << (event.rise ? rise : set) + TideTimeText(TideLocalTime(time, days.zone));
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

// The place, what the curve shows and the days, as the caption over a chart.
QString daysCaption(const TideDays& days, const QString& what)
{
    const qint64 count = qint64(days.midnights.size()) - 1;
    QString span = TideShortDayText(days.firstDay);
    if (count > 1) {
        span += QStringLiteral(" to ") + TideShortDayText(days.firstDay.addDays(count - 1));
    }
    return days.place + QStringLiteral(" \u00b7 ") + what + QStringLiteral(" \u00b7 ") + span;
}

} // namespace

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
    for (const TideEvent& event : days.events) {
        chart.marks.push_back(
            {at(event.time), ChartLevel(event) * scale, event.high,
             TideTimeText(TideLocalTime(event.time, days.zone)),
             event.level ? FormatLevel(*event.level, days.units)
                         : (event.high ? QStringLiteral("High") : QStringLiteral("Low"))});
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
            chart.ticks.emplace_back(at(time), TideTimeText(TideLocalTime(time, days.zone)));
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
             quarterName(phase.quarter) + u' ' + TideTimeText(TideLocalTime(time, days.zone))});
    }
    if (marker) {
        chart.marker = TideChartMarker(days, *marker);
        chart.markerLabel = chart.marker ? markerLabel : QString();
    }
    return chart;
}

std::optional<double> TideChartMarker(const TideDays& days, CTime marker)
{
    if (marker < days.start() || marker > days.end()) {
        return std::nullopt;
    }
    return double((marker - days.start()).GetTotalSeconds());
}

QString TideDaysCaption(const TideDays& days, const std::string& datum)
{
    const QString heights =
        days.simpleModel ? QStringLiteral("the one-tide model, levels as a fraction of the range")
                         : QStringLiteral("heights in %1 above %2")
                               .arg(HeightUnitsName(days.units),
                                    datum.empty() ? QStringLiteral("the station's chart datum")
                                                  : QString::fromStdString(datum));
    return daysCaption(days, heights);
}

QString CurrentDaysCaption(const CurrentDays& days)
{
    return daysCaption(days.days,
                       QStringLiteral("speeds in knots, flood above the zero line and ebb below"));
}

TideChart MakeCurrentChart(const CurrentDays& days, std::optional<CTime> marker,
                           const QString& markerLabel)
{
    // Speeds are drawn in knots as levels in metres would be: unscaled.
    TideChart chart = MakeTideChart(days.days, marker, markerLabel);
    chart.unit = QStringLiteral("kn");
    for (std::size_t i = 0; i < chart.marks.size() && i < days.events.size(); ++i) {
        chart.marks[i].height = CurrentSpeedText(days.events[i]);
    }
    return chart;
}
