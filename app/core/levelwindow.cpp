#include "app/core/levelwindow.h"

#include "app/core/stationsource.h"
#include "model/tidecurve.h"
#include "model/tideformat.h"
#include "tides/coefficient.h"
#include "tides/station.h"

#include <cmath>
#include <cstdlib>

std::vector<LevelWindow> ComputeLevelWindows(const tides::Station* station, CTime referenceHigh,
                                             const LevelWindowRequest& request, CTime from,
                                             CTime to)
{
    const tides::Instant start = ToInstant(from);
    const tides::Instant end = ToInstant(to);
    std::vector<tides::TimeSpan> spans;
    if (station) {
        spans = tides::LevelWindows(*station, request.level, request.side, start, end);
        if (request.daylight != DaylightRule::Any) {
            const tides::StationInfo& info = station->info();
            const double altitude = request.daylight == DaylightRule::CivilTwilight
                                        ? tides::kCivilTwilightAltitude
                                        : tides::kSunriseAltitude;
            spans = tides::CommonSpans(
                spans, tides::DaylightSpans(info.latitude, info.longitude, start, end, altitude));
        }
    } else {
        std::vector<tides::Instant> turns;
        for (const ModelTide& tide : ModelTides(referenceHigh, from, to)) {
            turns.push_back(ToInstant(tide.time));
        }
        spans = tides::LevelSpans(
            [referenceHigh](tides::Instant time) {
                return TwelfthsLevel(referenceHigh, ToCTime(time));
            },
            turns, request.level, request.side, start, end);
    }
    std::vector<LevelWindow> windows;
    for (const tides::TimeSpan& span : spans) {
        const LevelWindow window{NearestMinute(ToCTime(span.start)),
                                 NearestMinute(ToCTime(span.end))};
        // Less than half a minute: nothing a table of minutes can show.
        if (window.start < window.end) {
            windows.push_back(window);
        }
    }
    return windows;
}

QString LevelWindowHeading(const LevelWindowRequest& request, bool simpleModel, HeightUnits units)
{
    QString heading = request.side == tides::LevelSide::Below ? QStringLiteral("Below ")
                                                              : QStringLiteral("Above ");
    if (simpleModel) {
        heading += QStringLiteral("%1 % of the range").arg(std::lround(request.level * 100));
        return heading;
    }
    heading += FormatLevel(request.level, units);
    if (request.daylight == DaylightRule::Sunlight) {
        heading += QStringLiteral(" in daylight");
    } else if (request.daylight == DaylightRule::CivilTwilight) {
        heading += QStringLiteral(" in daylight or civil twilight");
    }
    return heading;
}

QString DurationText(int minutes)
{
    const int hours = minutes / 60;
    const int rest = minutes % 60;
    if (hours == 0) {
        return QStringLiteral("%1 min").arg(rest);
    }
    return rest == 0 ? QStringLiteral("%1 h").arg(hours)
                     : QStringLiteral("%1 h %2 min").arg(hours).arg(rest);
}

QString MoonEventText(const tides::MoonEvent& event)
{
    return QStringLiteral("%1 (%2 % lit)")
        .arg(event.rise ? QStringLiteral("Moonrise") : QStringLiteral("Moonset"))
        .arg(std::lround(tides::MoonIlluminatedFraction(event.time) * 100));
}

QString TidePeriodText(const tides::TidePeriodMark& mark)
{
    const bool spring = mark.period == tides::TidePeriod::Spring;
    const long long hours =
        std::llround(static_cast<double>((mark.time - mark.phase).count()) / 3600.0);
    static const char* const kPhases[] = {"new moon", "first quarter", "full moon", "last quarter"};
    const QString phase = QString::fromLatin1(kPhases[static_cast<int>(mark.quarter)]);
    QString age = QStringLiteral("%1 h").arg(std::llabs(hours));
    if (std::llabs(hours) >= 24) {
        age = QStringLiteral("%1 d %2 h").arg(std::llabs(hours) / 24).arg(std::llabs(hours) % 24);
    }
    return QStringLiteral("%1, %2 %3 the %4")
        .arg(spring ? QStringLiteral("Spring tides") : QStringLiteral("Neap tides"), age,
             hours < 0 ? QStringLiteral("before") : QStringLiteral("after"), phase);
}

bool ShowsCoefficient(const tides::StationInfo& station, bool everywhere)
{
    return everywhere || tides::InFrance(station.timeZone);
}
