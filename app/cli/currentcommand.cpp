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

} // namespace

std::optional<int> RunCurrentCommand(const Request& request, const PictureDrawing* drawing,
                                     QTextStream& out, QTextStream& err)
{
    if (request.mode == Mode::Help || request.mode == Mode::Version) {
        return std::nullopt;
    }
    if (request.currents) {
        if (request.mode == Mode::Stations) {
            return ListCurrentStations(request.harmonics, request.stationsText, request.json, out,
                                       err);
        }
        return ListNearestCurrents(request.harmonics, request.near, request.count, request.json,
                                   settingsOfTheRun(request).units, out, err);
    }
    const bool following = request.mode == Mode::SetStation;
    const QString& name = following ? request.followed : request.station;
    CurrentTableRequest table;
    switch (request.mode) {
    case Mode::Table:
    case Mode::SetStation:
        break;
    case Mode::Calendar:
        table.calendarPath = request.calendarPath;
        break;
    case Mode::Plot:
        table.plotPath = request.renderPath;
        break;
    default:
        // The clock's own modes predict tides: a current is no station of theirs.
        return std::nullopt;
    }
    if (name.isEmpty()) {
        return std::nullopt;
    }
    const Settings settings = settingsOfTheRun(request);
    const CurrentLookup lookup = FindCurrentStation(following ? QString() : request.harmonics, name,
                                                    settings.units, !following, err);
    if (following && (lookup.station || lookup.several)) {
        err << "ebbmark: " << QuotedText(name)
            << " names a current station, and the clock follows tide stations only; see "
               "currents with --stations TEXT --currents and --station NAME --table\n";
        return kExitUsage;
    }
    if (lookup.failed || lookup.several) {
        return kExitStation;
    }
    if (!lookup.station) {
        return std::nullopt;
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
