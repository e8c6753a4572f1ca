#include "app/cli/currentcommand.h"

#include "app/cli/exitstatus.h"
#include "app/cli/stationmodes.h"
#include "app/core/preferences.h"
#include "app/core/quotedtext.h"
#include "app/core/settings.h"
#include "app/core/stationzone.h"
#include "model/tideclock.h"
#include "platform/profile.h"
#include "res/resource.h"
#include "res/strings.h"

namespace
{

Settings settingsOfTheRun(const Request& request)
{
    Settings settings = ReadSettings(CProfile(DefaultProfilePath()));
    settings.units = request.units.value_or(settings.units);
    return settings;
}

// The --date and --time entry as a moment in the station's zone; none when it is not valid.
std::optional<CTime> typedMoment(const Request& request, const std::string& zoneName)
{
    CTideClock entry;
    entry.m_strPredictDate = request.date.toStdString();
    entry.m_strPredictTime = request.time.toStdString();
    entry.m_nPredictAmPm = request.amPm;
    const StationCalendarZone zone(zoneName);
    const CalendarZoneScope scope(zone);
    CalendarFields typed;
    if (!entry.ReadTypedTime(TRUE, &typed)) {
        return std::nullopt;
    }
    return CTime(typed.year, typed.month, typed.day, typed.hour, typed.minute, 0);
}

// Refused with `why` where `name` names a current station; nothing when it names none.
std::optional<int> refuseCurrent(const Request& request, const QString& harmonicsPath,
                                 const QString& name, const char* why, QTextStream& err)
{
    if (name.isEmpty()) {
        return std::nullopt;
    }
    const CurrentLookup lookup =
        FindCurrentStation(harmonicsPath, name, settingsOfTheRun(request).units, false, err);
    if (lookup.failed) {
        return kExitStation;
    }
    if (!lookup.station && !lookup.several) {
        return std::nullopt;
    }
    err << "ebbmark: " << QuotedText(name) << " names a current station, and " << why
        << "; see currents with --stations TEXT --currents and --station NAME --table\n";
    return kExitUsage;
}

} // namespace

std::optional<int> RefuseFollowingCurrent(const Request& request, QTextStream& err)
{
    return refuseCurrent(request, QString(), request.followed,
                         "the clock follows tide stations only", err);
}

std::optional<int> RefuseCurrentBook(const Request& request, QTextStream& err)
{
    return refuseCurrent(request, request.harmonics, request.station,
                         "the tide book is of tide stations only", err);
}

std::optional<int> RunOnCurrent(const Request& request, CurrentOutput output,
                                const PictureDrawing* drawing, QTextStream& out, QTextStream& err)
{
    if (request.station.isEmpty()) {
        return std::nullopt;
    }
    const Settings settings = settingsOfTheRun(request);
    const CurrentLookup lookup =
        FindCurrentStation(request.harmonics, request.station, settings.units, true, err);
    if (lookup.failed || lookup.several) {
        return kExitStation;
    }
    if (!lookup.station) {
        return std::nullopt;
    }
    if (request.windowLevel || request.moon) {
        // Level windows, springs and neaps are of a tide's heights, not a current's speeds.
        err << "ebbmark: --below, --above and --moon go only with a tide station, not a current "
               "station\n";
        return kExitUsage;
    }
    CurrentTableRequest table;
    switch (output) {
    case CurrentOutput::Table:
        break;
    case CurrentOutput::Calendar:
        table.calendarPath = request.calendarPath;
        break;
    case CurrentOutput::Plot:
        table.plotPath = request.renderPath;
        break;
    }
    // Times and dates are written as the window writes them.
    ApplyPreferences(settings.preferences);
    if (request.hasEntry) {
        table.moment = typedMoment(request, lookup.station->info().timeZone);
        if (!table.moment) {
            err << QString::fromUtf8(LoadString(IDS_INVALID_DATE)) << '\n';
            return kExitInvalid;
        }
    }
    table.days = request.days;
    table.daysGiven = request.daysGiven;
    table.json = request.json;
    table.csv = request.csv;
    table.size = request.size;
    table.alarmMinutes = request.alarmMinutes;
    return WriteCurrentTable(*lookup.station, table, drawing, out, err);
}
