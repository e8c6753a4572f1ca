#pragma once

#include "app/core/accepthightide.h"
#include "app/core/heightunits.h"
#include "app/core/levelwindow.h"
#include "app/core/stationsource.h"
#include "app/core/stationzone.h"
#include "tides/harmonics.h"
#include "tides/stationsearch.h"

#include <QSize>
#include <QString>
#include <QTextStream>

#include <memory>
#include <optional>
#include <string>

class CTideClock;
struct PictureDrawing;

// The harmonics files a command reads: the one --harmonics names, or (for an empty path) every
// installed one.
std::unique_ptr<tides::Catalogue> OpenCatalogue(const QString& harmonicsPath);

// Says on err, once in the process, why each file that could not be used was left out.
void ReportUnusableFiles(const tides::Catalogue& catalogue, QTextStream& err);

// The station that `name` names in the harmonics files, found as --station finds it: a full
// name in any letter case or a text found in one name only. None, with the reason on err,
// when it cannot be found or used or no file can be read; a name that several stations hold
// lists them with their kind and distance from the first, in `units`.
std::optional<tides::Station> OpenStation(const QString& harmonicsPath, const QString& name,
                                          HeightUnits units, QTextStream& err);

// The station named on the command line. While a session lives the clock's times are read
// and shown in the station's calendar zone (the process's own zone is left alone), and the
// clock predicts from the station.
class StationSession
{
public:
    // Null, with the reason on err, when the station cannot be used.
    static std::unique_ptr<StationSession> Open(const QString& harmonicsPath, const QString& name,
                                                HeightUnits units, CTideClock& clock,
                                                QTextStream& err);
    ~StationSession();
    StationSession(const StationSession&) = delete;
    StationSession& operator=(const StationSession&) = delete;

    const tides::Station& station() const { return m_source.station(); }
    // Why the clock's last prediction failed, when the station gave the reason.
    const std::string& problem() const { return m_source.problem(); }
    // The latest high water before the clock's target as a Set High Tide entry, in the
    // user's own zone where the clock will read it; the clock is back on its own model.
    HighTideEntry LatestHighEntry();

private:
    StationSession(tides::Station station, CTideClock& clock);
    void leave();

    StationTideSource m_source;
    CTideClock* m_clock;
    StationCalendarZone m_zone;
    std::optional<CalendarZoneScope> m_zoneScope;
    bool m_left = false;
};

// --stations: the tide stations whose name holds text (any letter case), one a line or, with
// json, as a JSON array, each with its file and licence.
int ListStations(const QString& harmonicsPath, const QString& text, bool json, QTextStream& out,
                 QTextStream& err);

// --near: the count tide stations nearest to a place, nearest first, with their kind and
// distance, one a line or, with json, as a JSON array (distances in kilometres).
int ListNearestStations(const QString& harmonicsPath, tides::GeoPoint place, int count, bool json,
                        HeightUnits units, QTextStream& out, QTextStream& err);

struct TideTableRequest {
    int days = 7;
    bool json = false;
    QString calendarPath;                    // --ical: write the calendar there instead
    HeightUnits units = HeightUnits::Metres; // of the text and the calendar; JSON keeps metres
    // --alarm: in the calendar, a reminder this many minutes before each event.
    std::optional<int> alarmMinutes;
    // --below or --above's level as given (in `units`; a percentage of the range for the
    // one-tide model): the windows then, in place of or beside the highs and lows.
    std::optional<double> windowLevel;
    tides::LevelSide windowSide = tides::LevelSide::Below;
    DaylightRule daylight = DaylightRule::Any;
    bool csv = false;  // the windows as CSV
    bool moon = false; // the text has the moon's rises and sets, springs and neaps
    bool coefficientEverywhere = false; // Brest's coefficient outside France too
};

// --table and --ical: every high and low water from the clock's target for the given days,
// from the station when there is one, else from the clock's one-tide model.
int WriteTideTable(const CTideClock& clock, const tides::Station* station,
                   const TideTableRequest& request, QTextStream& out, QTextStream& err);

// --stations and --near with --currents: the current stations, as the tide stations are
// listed, with their kind and the depth their name gives.
int ListCurrentStations(const QString& harmonicsPath, const QString& text, bool json,
                        QTextStream& out, QTextStream& err);
int ListNearestCurrents(const QString& harmonicsPath, tides::GeoPoint place, int count, bool json,
                        HeightUnits units, QTextStream& out, QTextStream& err);

// The current station `name` names. Neither a station nor a failure when the name is a tide
// station's (or only tide stations share it) or no current's: the tide commands answer it.
// A failure, said on err, when its file cannot be used; `several` when current stations only
// hold it, which with `listSeveral` are listed on err as --station lists them.
struct CurrentLookup {
    std::optional<tides::CurrentStation> station;
    bool several = false;
    bool failed = false;
};
CurrentLookup FindCurrentStation(const QString& harmonicsPath, const QString& name,
                                 HeightUnits units, bool listSeveral, QTextStream& err);

struct CurrentTableRequest {
    std::optional<CTime> moment; // from now when none
    int days = 7;
    bool daysGiven = false;
    bool json = false;
    bool csv = false;                    // whole days from the moment's midnight, as CSV
    std::optional<QString> calendarPath; // --ical
    std::optional<QString> plotPath;     // --plot: the speed curve of whole days
    std::optional<QSize> size;
    std::optional<int> alarmMinutes;
};

// --table, --ical and --plot of a current station: its slacks and maxima, times in its zone.
int WriteCurrentTable(const tides::CurrentStation& station, const CurrentTableRequest& request,
                      const PictureDrawing* drawing, QTextStream& out, QTextStream& err);
