#include "app/cli/commandline.h"

#include "app/cli/currentcommand.h"
#include "app/cli/exitstatus.h"
#include "app/cli/jsontext.h"
#include "app/cli/request.h"
#include "app/cli/stationmodes.h"
#include "app/cli/tidebook.h"
#include "app/cli/tidedayschart.h"
#include "app/core/accepthightide.h"
#include "app/core/followedstation.h"
#include "app/core/heightunits.h"
#include "app/core/preferences.h"
#include "app/core/quotedtext.h"
#include "app/core/settings.h"
#include "app/core/storedreference.h"
#include "app/core/tidedays.h"
#include "display/clocktexts.h"
#include "display/tidechart.h"
#include "model/tideclock.h"
#include "model/tideformat.h"
#include "platform/profile.h"
#include "platform/regularfile.h"
#include "platform/textcase.h"
#include "res/resource.h"
#include "res/strings.h"
#include "res/version.h"
#include "tides/harmonics.h"

#include <QSize>

#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>

namespace
{

constexpr QSize kViewSize(875, 570);
constexpr QSize kIconSize(32, 32);
constexpr QSize kPlotSize(1000, 400);

// The settings file as this run uses it: --units over the stored unit.
Settings settingsOfTheRun(const Request& request, const CProfile& profile,
                          QString* problem = nullptr)
{
    Settings settings = ReadSettings(profile, problem);
    settings.units = request.units.value_or(settings.units);
    return settings;
}

// The state of the record when the program starts, then the stored reference, checked and
// predicted for the present moment; as at start-up, a refusal is not reported. Returns the
// load: the station the record follows, if any, and what could not be used.
TideRecordLoad startAfresh(CTideClock& clock, const Settings& settings)
{
    clock.Reset();
    TideRecordLoad load = LoadTideRecord(settings, clock);
    clock.SetStoredTimes();
    return load;
}

// The notice the window shows for a refused entry, chosen by the same rule.
int reportRefusal(CTideClock& clock, QTextStream& err)
{
    if (clock.m_bOrderError == 1) {
        clock.m_bOrderError = FALSE;
        err << QString::fromUtf8(LoadString(IDS_ORDER_ERROR)) << '\n';
        return kExitOrder;
    }
    err << QString::fromUtf8(LoadString(IDS_INVALID_DATE)) << '\n';
    return kExitInvalid;
}

int storeFailed(const CProfile& profile, QTextStream& err)
{
    err << "ebbmark: cannot write the settings file " << EscapedText(profile.path()) << ": "
        << profile.errorString() << '\n';
    return kExitFailed;
}

// --set-station: the station is stored by its full name, so the window finds it again.
int setStation(const QString& name, HeightUnits units, CProfile& profile, QTextStream& err)
{
    std::string fullName;
    tides::StationKey key;
    if (!name.isEmpty()) {
        // Every installed harmonics file, as the window reads them.
        const std::optional<tides::Station> station = OpenStation(QString(), name, units, err);
        if (!station) {
            return kExitStation;
        }
        // Under the name typed when it is another file's name of the station, in full.
        fullName = tides::nameAnswering(station->info(), name.toStdString());
        key = tides::keyOf(station->info());
    }
    return StoreStationName(profile, fullName, key) ? kExitDone : storeFailed(profile, err);
}

// A typed moment that a change of the zone's offset skips or repeats is taken as the C
// library takes it; says which moment that is.
void noteOddLocalTime(const CTideClock& clock, BOOL bPredict, QTextStream& err)
{
    CalendarFields typed;
    if (!clock.ReadTypedTime(bPredict, &typed)) {
        return;
    }
    const CalendarZoneScope calendar(bPredict ? clock.Zone() : CurrentCalendarZone());
    const CTime taken = bPredict ? clock.m_timeTarget : clock.m_timeHigh;
    const LocalTimeFit fit = FitOfLocalTime(typed, taken);
    if (fit == LocalTimeFit::Exact) {
        return;
    }
    std::tm local{};
    char zone[16] = {};
    if (taken.GetLocalTm(&local)) {
        std::strftime(zone, sizeof zone, "%Z", &local);
    }
    const int hour = typed.hour % 12 == 0 ? 12 : typed.hour % 12;
    err << QStringLiteral("ebbmark: %1:%2 %3 on %4/%5/%6 ")
               .arg(hour)
               .arg(typed.minute, 2, 10, QChar(u'0'))
               .arg(typed.hour < 12 ? u"AM" : u"PM")
               .arg(typed.month)
               .arg(typed.day)
               .arg(typed.year)
        << (fit == LocalTimeFit::Skipped ? "is skipped as the clocks are put forward"
                                         : "comes twice as the clocks are put back")
        << "; the moment used is " << QString::fromStdString(FormatTimeOfDay(taken)) << ' ' << zone
        << '\n';
}

int setHighTide(const Request& request, CProfile& profile, QTextStream& err)
{
    // Characters as the user sees them, not bytes or UTF-16 units.
    if (request.place.toUcs4().size() > kMaxPlaceCharacters) {
        err << QString::fromUtf8(
                   FormatString1(AFX_IDP_PARSE_STRING_SIZE, std::to_string(kMaxPlaceCharacters)))
            << '\n';
        return kExitUsage;
    }
    const HighTideEntry entry{request.place.toStdString(), request.date.toStdString(),
                              request.time.toStdString(), request.amPm};
    switch (AcceptHighTide(theTideClock, profile, entry)) {
    case SetHighTideOutcome::Stored:
        noteOddLocalTime(theTideClock, FALSE, err);
        return kExitDone;
    case SetHighTideOutcome::StoreFailed:
        return storeFailed(profile, err);
    case SetHighTideOutcome::Invalid:
    case SetHighTideOutcome::OrderError:
        break;
    }
    return reportRefusal(theTideClock, err);
}

void writeTexts(const CTideClock& clock, QTextStream& out)
{
    for (const std::string& line : ClockTextLines(clock)) {
        out << QString::fromStdString(line) << '\n';
    }
}

// Whole minutes, as a countdown shows them.
std::int64_t minutesUntil(CTime from, CTime to)
{
    const std::int64_t seconds = (to - from).GetTotalSeconds();
    return seconds >= 0 ? seconds / 60 : -((59 - seconds) / 60);
}

void writeJson(const CTideClock& clock, QTextStream& out)
{
    const CalendarZoneScope zone(clock.Zone());
    const auto x = static_cast<int>(clock.m_dWaterX);
    const auto y = static_cast<int>(clock.m_dWaterY);
    out << "{\n"
        << "  \"place\": " << JsonString(QString::fromUtf8(UpperCasePlace(clock.m_strPlace)))
        << ",\n"
        << "  \"mode\": " << (clock.m_bUseNow ? "\"present\"" : "\"prediction\"") << ",\n"
        << "  \"reference\": " << JsonLocalTime(NearestMinute(clock.m_timeHigh)) << ",\n"
        << "  \"target\": " << JsonLocalTime(clock.m_timeTarget) << ",\n"
        << "  \"next_high\": " << JsonLocalTime(NearestMinute(clock.m_timeNextHigh)) << ",\n"
        << "  \"next_low\": " << JsonLocalTime(NearestMinute(clock.m_timeNextLow)) << ",\n"
        << "  \"rising\": " << (clock.m_bRising == 1 ? "true" : "false") << ",\n"
        << "  \"waterline\": {\"x\": " << x << ", \"y\": " << y << "},\n"
        << "  \"level\": " << JsonNumber((kLowWaterY - y) / kWaterTravel) << ",\n"
        << "  \"minutes_to_next_high\": " << minutesUntil(clock.m_timeTarget, clock.m_timeNextHigh)
        << ",\n"
        << "  \"minutes_to_next_low\": " << minutesUntil(clock.m_timeTarget, clock.m_timeNextLow)
        << "\n"
        << "}\n";
}

int writeVersion(bool verbose, QTextStream& out)
{
    // The release, as the package and the About box give it.
    out << "ebbmark " << EBBMARK_VERSION << '\n';
    if (verbose) {
        out << QString::fromUtf8(ProgramVersionText());
    }
    return kExitDone;
}

// A picture asked of a command line run without the drawing.
int withoutPictureLibrary(const Request& request, QTextStream& err)
{
    err << "ebbmark: cannot draw " << EscapedText(request.renderPath) << ": no picture library\n";
    return kExitFailed;
}

int render(const Request& request, const PictureDrawing* drawing, QTextStream& err)
{
    if (!drawing) {
        return withoutPictureLibrary(request, err);
    }
    const QSize size = request.size.value_or(request.icon ? kIconSize : kViewSize);
    if (const QString error = drawing->render(theTideClock, request.renderPath, size, request.icon);
        !error.isEmpty()) {
        // The message names the file as given.
        err << "ebbmark: " << EscapedText(error) << '\n';
        return kExitFailed;
    }
    return kExitDone;
}

// --plot and --table --csv: the tide window's whole days from the target's midnight, a day
// unless asked for a plot, a week for a table.
int writeTideDays(const Request& request, const tides::Station* station, HeightUnits units,
                  const PictureDrawing* drawing, QTextStream& out, QTextStream& err)
{
    const bool plot = request.mode == Mode::Plot;
    const int count = plot && !request.daysGiven ? 1 : request.days;
    const CTime moment = theTideClock.m_timeTarget;
    const TideDays days =
        ComputeTideDays(theTideClock, station, DayOf(moment, TideZone(station)), count, units);
    if (!plot) {
        out << TideTableCsv(days);
        return kExitDone;
    }
    if (!drawing) {
        return withoutPictureLibrary(request, err);
    }
    const QString label = request.hasEntry ? QStringLiteral("Predicted") : QStringLiteral("Now");
    const std::string datum = station ? station->info().datum : std::string();
    if (const QString error =
            drawing->plot(request.renderPath, request.size.value_or(kPlotSize),
                          MakeTideChart(days, moment, label), TideDaysCaption(days, datum));
        !error.isEmpty()) {
        err << "ebbmark: " << EscapedText(error) << '\n';
        return kExitFailed;
    }
    return kExitDone;
}

// --set-high-tide with --station: the station's latest high before the moment.
int storeStationHigh(const Request& request, StationSession& station, CProfile& profile,
                     QTextStream& err)
{
    Request observed = request;
    const HighTideEntry high = station.LatestHighEntry();
    observed.place = QString::fromStdString(high.place);
    observed.date = QString::fromStdString(high.date);
    observed.time = QString::fromStdString(high.time);
    observed.amPm = high.amPm;
    // The moment only chose the high; a reference must lie before the present.
    theTideClock.m_bUseNow = TRUE;
    return setHighTide(observed, profile, err);
}

// What a mode over the clock's record runs with, once the record is ready.
struct RecordRun {
    const Request& request;
    CProfile& profile;
    StationSession* station;            // --station's, when given
    const tides::Station* tableStation; // the station the tables and the plot follow, if any
    HeightUnits units;
    bool coefficientEverywhere; // the preference
    const PictureDrawing* drawing;
    QTextStream& out;
    QTextStream& err;
};

using RecordRunner = int (*)(const RecordRun& run);

int printTexts(const RecordRun& run)
{
    writeTexts(theTideClock, run.out);
    return kExitDone;
}

int printJson(const RecordRun& run)
{
    writeJson(theTideClock, run.out);
    return kExitDone;
}

int renderPicture(const RecordRun& run)
{
    return render(run.request, run.drawing, run.err);
}

int plotDays(const RecordRun& run)
{
    return writeTideDays(run.request, run.tableStation, run.units, run.drawing, run.out, run.err);
}

// The tide book's months from --month, else from the moment's; none, with the reason on err,
// when the station's constants do not cover them.
std::optional<TideBook> tideBookOf(const RecordRun& run)
{
    const QDate first =
        run.request.month.value_or(DayOf(theTideClock.m_timeTarget, TideZone(run.tableStation)));
    const int months = run.request.months.value_or(1);
    if (const QString problem = TideBookCoverage(run.tableStation, first, months);
        !problem.isEmpty()) {
        run.err << "ebbmark: " << problem << '\n';
        return std::nullopt;
    }
    return MakeTideBook(theTideClock, run.tableStation, first, months, run.units);
}

// --table --month: the months as a grid of text.
int writeTideBookText(const RecordRun& run)
{
    const std::optional<TideBook> book = tideBookOf(run);
    if (!book) {
        return kExitStation;
    }
    run.out << TideBookText(*book);
    return kExitDone;
}

// --pdf: the file's path is checked before the months are computed.
int writeTideBookPdf(const RecordRun& run)
{
    const QString& path = run.request.renderPath;
    if (!run.drawing) {
        return withoutPictureLibrary(run.request, run.err);
    }
    if (QString problem; !ResolveOutputPath(path, &problem)) {
        run.err << "ebbmark: cannot write " << EscapedText(path) << ": " << problem << '\n';
        return kExitFailed;
    }
    const std::optional<TideBook> book = tideBookOf(run);
    if (!book) {
        return kExitStation;
    }
    if (const QString error = run.drawing->book(path, *book); !error.isEmpty()) {
        run.err << "ebbmark: " << EscapedText(error) << '\n';
        return kExitFailed;
    }
    return kExitDone;
}

// --table (--csv, --json) and --ical.
int writeTable(const RecordRun& run)
{
    const Request& request = run.request;
    if (request.csv && !request.windowLevel) {
        return writeTideDays(request, run.tableStation, run.units, run.drawing, run.out, run.err);
    }
    return WriteTideTable(theTideClock, run.tableStation,
                          {request.days, request.json, request.calendarPath, run.units,
                           request.alarmMinutes, request.windowLevel, request.windowSide,
                           request.daylight, request.csv, request.moon, run.coefficientEverywhere},
                          run.out, run.err);
}

// --set-high-tide --station; without --station the reference is stored before the record is
// predicted.
int storeHighTide(const RecordRun& run)
{
    return storeStationHigh(run.request, *run.station, run.profile, run.err);
}

// The modes over the clock's record: from the settings file, or from --station; then `runner`.
int runOnTheRecord(const Request& request, RecordRunner runner, const PictureDrawing* drawing,
                   QTextStream& out, QTextStream& err)
{
    CProfile profile(DefaultProfilePath());
    QString settingsProblem;
    const Settings settings = settingsOfTheRun(request, profile, &settingsProblem);
    // Times and dates are written as the window writes them.
    ApplyPreferences(settings.preferences);
    const HeightUnits units = settings.units;
    // Kept after the run, as long as theTideClock may point to it.
    static std::unique_ptr<StationTideSource> followedStation;
    TideRecordLoad load = startAfresh(theTideClock, settings);
    followedStation = std::move(load.station);
    std::unique_ptr<StationSession> station;
    if (!request.station.isEmpty()) {
        station =
            StationSession::Open(request.harmonics, request.station, units, theTideClock, err);
        if (!station) {
            return kExitStation;
        }
    }
    // A store looks at the file again and names the same cause if it is still there.
    if (request.mode == Mode::SetHighTide && !station) {
        return setHighTide(request, profile, err);
    }
    if (!settingsProblem.isEmpty() && request.mode != Mode::SetHighTide && !station) {
        err << "ebbmark: " << SettingsProblemReport(EscapedText(profile.path()), settingsProblem)
            << '\n';
    }
    if (!load.stationProblem.isEmpty() && !station) {
        err << "ebbmark: " << StationProblemReport(load.stationProblem) << '\n';
    }
    if (request.hasEntry) {
        theTideClock.m_strPredictDate = request.date.toStdString();
        theTideClock.m_strPredictTime = request.time.toStdString();
        theTideClock.m_nPredictAmPm = request.amPm;
        if (!theTideClock.SetTimes(TRUE)) {
            if (station && !station->problem().empty()) {
                err << "ebbmark: " << QString::fromStdString(station->problem()) << '\n';
                return kExitStation;
            }
            return reportRefusal(theTideClock, err);
        }
        noteOddLocalTime(theTideClock, TRUE, err);
    }
    // Once, as each tick and command of the window does.
    theTideClock.Update();
    // Without --station, the station the window follows, as the clock's record does.
    const tides::Station* tableStation = station           ? &station->station()
                                         : followedStation ? &followedStation->station()
                                                           : nullptr;
    return runner({request, profile, station.get(), tableStation, units,
                   settings.preferences.coefficientEverywhere, drawing, out, err});
}

// A mode that a current station answers too, with --station naming one.
int runOnCurrentOrRecord(const Request& request, CurrentOutput output, RecordRunner runner,
                         const PictureDrawing* drawing, QTextStream& out, QTextStream& err)
{
    if (const std::optional<int> status = RunOnCurrent(request, output, drawing, out, err)) {
        return *status;
    }
    return runOnTheRecord(request, runner, drawing, out, err);
}

// --table --month and --pdf, of tide stations only.
int runOnTideBook(const Request& request, RecordRunner runner, const PictureDrawing* drawing,
                  QTextStream& out, QTextStream& err)
{
    if (const std::optional<int> refused = RefuseCurrentBook(request, err)) {
        return *refused;
    }
    return runOnTheRecord(request, runner, drawing, out, err);
}

} // namespace

bool WantsPicture(const QStringList& arguments)
{
    Request request;
    return ReadRequest(arguments, &request).isEmpty() &&
           (request.mode == Mode::Render || request.mode == Mode::Plot ||
            request.mode == Mode::Book);
}

int RunCommandLine(const QStringList& arguments, QTextStream& out, QTextStream& err,
                   const PictureDrawing* drawing)
{
    Request request;
    if (const QString problem = ReadRequest(arguments, &request); !problem.isEmpty()) {
        // Usage errors echo the arguments they are about.
        err << "ebbmark: " << EscapedText(problem) << '\n';
        return kExitUsage;
    }
    // Each mode names what runs it; there is no default, so a new mode has to say.
    switch (request.mode) {
    case Mode::Help:
        out << HelpText();
        return kExitDone;
    case Mode::Version:
        return writeVersion(request.verbose, out);
    case Mode::Stations:
        if (request.currents) {
            return ListCurrentStations(request.harmonics, request.stationsText, request.json, out,
                                       err);
        }
        return ListStations(request.harmonics, request.stationsText, request.json, out, err);
    case Mode::SetStation: {
        if (const std::optional<int> refused = RefuseFollowingCurrent(request, err)) {
            return *refused;
        }
        CProfile profile(DefaultProfilePath());
        return setStation(request.followed, settingsOfTheRun(request, profile).units, profile, err);
    }
    case Mode::Near: {
        const CProfile profile(DefaultProfilePath());
        const HeightUnits units = settingsOfTheRun(request, profile).units;
        if (request.currents) {
            return ListNearestCurrents(request.harmonics, request.near, request.count, request.json,
                                       units, out, err);
        }
        return ListNearestStations(request.harmonics, request.near, request.count, request.json,
                                   units, out, err);
    }
    case Mode::Print:
        return runOnTheRecord(request, printTexts, drawing, out, err);
    case Mode::Json:
        return runOnTheRecord(request, printJson, drawing, out, err);
    case Mode::Render:
        return runOnTheRecord(request, renderPicture, drawing, out, err);
    case Mode::Plot:
        return runOnCurrentOrRecord(request, CurrentOutput::Plot, plotDays, drawing, out, err);
    case Mode::SetHighTide:
        return runOnTheRecord(request, storeHighTide, drawing, out, err);
    case Mode::Table:
        if (request.month || request.months) {
            return runOnTideBook(request, writeTideBookText, drawing, out, err);
        }
        return runOnCurrentOrRecord(request, CurrentOutput::Table, writeTable, drawing, out, err);
    case Mode::Calendar:
        return runOnCurrentOrRecord(request, CurrentOutput::Calendar, writeTable, drawing, out,
                                    err);
    case Mode::Book:
        return runOnTideBook(request, writeTideBookPdf, drawing, out, err);
    }
    // Not reached: each mode has its case above, and the compiler names one left out.
    return kExitFailed;
}
