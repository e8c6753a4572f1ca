#include "app/cli/commandline.h"

#include "app/cli/jsontext.h"
#include "app/cli/stationmodes.h"
#include "app/cli/toolkitoptions.h"
#include "app/core/accepthightide.h"
#include "app/core/followedstation.h"
#include "app/core/storedreference.h"
#include "display/clocktexts.h"
#include "model/tideclock.h"
#include "platform/profile.h"
#include "platform/textcase.h"
#include "res/resource.h"
#include "res/strings.h"
#include "res/version.h"
#include "tides/harmonics.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QSize>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace
{

constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitInvalid = 3;
constexpr int kExitOrder = 4;

constexpr int kMaxImageSide = 8192;
constexpr QSize kViewSize(875, 570);
constexpr QSize kIconSize(32, 32);

enum class Mode { Print, Json, Render, SetHighTide, Table, Calendar, Stations, SetStation };

// What the options ask for, checked against each other.
struct Request {
    Mode mode = Mode::Print;
    // The --date, --time and --ampm entry, when given.
    bool hasEntry = false;
    QString date;
    QString time;
    std::int16_t amPm = 0;
    QString place;
    QString renderPath;
    QSize size;
    bool icon = false;
    // Real stations: --station, --harmonics, --stations' text, --table or --stations with
    // --json, --days and --ical's file.
    QString station;
    QString harmonics;
    QString stationsText;
    bool json = false;
    int days = 7;
    QString calendarPath;
    // --set-station's name; empty to stop following a station.
    QString followed;
};

struct Options {
    QCommandLineOption print{QStringLiteral("print"),
                             QStringLiteral("Print the clock's texts, one a line.")};
    QCommandLineOption json{QStringLiteral("json"),
                            QStringLiteral("Print the prediction as one JSON object.")};
    QCommandLineOption render{QStringLiteral("render"),
                              QStringLiteral("Draw the clock's picture into a PNG file."),
                              QStringLiteral("file")};
    QCommandLineOption size{QStringLiteral("size"),
                            QStringLiteral("Size of the picture in pixels (default 875x570, "
                                           "32x32 with --icon)."),
                            QStringLiteral("WxH")};
    QCommandLineOption icon{QStringLiteral("icon"),
                            QStringLiteral("Draw the minimised picture instead of the window's.")};
    QCommandLineOption setHighTide{QStringLiteral("set-high-tide"),
                                   QStringLiteral("Check and store a new reference high tide.")};
    QCommandLineOption place{QStringLiteral("place"),
                             QStringLiteral("Place of the high tide, at most 23 characters."),
                             QStringLiteral("place")};
    QCommandLineOption date{QStringLiteral("date"), QStringLiteral("Date as month/day/year."),
                            QStringLiteral("date")};
    QCommandLineOption time{QStringLiteral("time"),
                            QStringLiteral("Time of day as hour:minute, 12-hour clock."),
                            QStringLiteral("time")};
    QCommandLineOption ampm{QStringLiteral("ampm"), QStringLiteral("AM or PM, any letter case."),
                            QStringLiteral("AM|PM")};
    QCommandLineOption stations{QStringLiteral("stations"),
                                QStringLiteral("List the tide stations whose name contains the "
                                               "text given after it (all without one).")};
    QCommandLineOption station{QStringLiteral("station"),
                               QStringLiteral("Predict for a real station: its full name or a "
                                              "text found in one name only."),
                               QStringLiteral("name")};
    QCommandLineOption table{QStringLiteral("table"),
                             QStringLiteral("Print every high and low water from the moment.")};
    QCommandLineOption days{QStringLiteral("days"),
                            QStringLiteral("Days of --table or --ical, 1 to 366 (default 7)."),
                            QStringLiteral("N")};
    QCommandLineOption ical{QStringLiteral("ical"),
                            QStringLiteral("Write the highs and lows as an iCalendar file."),
                            QStringLiteral("file")};
    QCommandLineOption setStation{QStringLiteral("set-station"),
                                  QStringLiteral("Have the window follow a tide station, named as "
                                                 "for --station; \"\" stops following one."),
                                  QStringLiteral("name")};
    QCommandLineOption harmonics{QStringLiteral("harmonics"),
                                 QStringLiteral("The stations' harmonics file (TCD)."),
                                 QStringLiteral("file")};
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                            QStringLiteral("Show this help.")};
    QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")},
                               QStringLiteral("Show the version.")};
    QCommandLineOption verbose{QStringLiteral("verbose"),
                               QStringLiteral("With --version, the executable's version block "
                                              "too.")};
};

constexpr const char* kDescription =
    "A tide clock. Without options it opens its window; with them it works headless:\n"
    "  --print | --json | --render FILE.png [--size WxH] [--icon]\n"
    "      the tide now, or with --date D --time T --ampm AM|PM at that moment\n"
    "  --set-high-tide --place P --date D --time T --ampm AM|PM\n"
    "      check and store a new reference high tide\n"
    "  --table [--json] | --ical FILE.ics  [--days N]\n"
    "      every high and low water for N days from the moment\n"
    "Real stations:\n"
    "  --stations [TEXT] [--json]   the tide stations whose name contains TEXT\n"
    "  --station NAME with --print, --json, --render, --table or --ical\n"
    "      predict for that station, in its time zone, instead of the stored reference\n"
    "  --set-high-tide --station NAME [--date D --time T --ampm AM|PM]\n"
    "      store the station's latest high water before the moment as the reference\n"
    "  --set-station NAME | \"\"\n"
    "      have the window follow that station, or (\"\") stop following one\n"
    "Exit status: 0 done, 1 a failed write, 2 a usage error or a place that is too long,\n"
    "3 an invalid date or time, 4 a reference high tide not earlier than the target,\n"
    "5 a station that cannot be found or used, or a harmonics file that cannot be read.";

QString dashed(const QCommandLineOption& option)
{
    return QStringLiteral("--") + option.names().constFirst();
}

int usageError(QTextStream& err, const QString& message)
{
    err << "ebbmark: " << message << '\n';
    return kExitUsage;
}

// One side of a --size value: digits only, 1 to 8192.
int imageSide(QStringView text)
{
    if (text.isEmpty() ||
        !std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; })) {
        return 0;
    }
    bool ok = false;
    const int side = text.toInt(&ok);
    return ok && side <= kMaxImageSide ? side : 0;
}

std::optional<QSize> parseSize(const QString& text)
{
    const qsizetype cross = text.indexOf(u'x');
    if (cross < 0) {
        return std::nullopt;
    }
    const int width = imageSide(QStringView(text).left(cross));
    const int height = imageSide(QStringView(text).mid(cross + 1));
    if (width == 0 || height == 0) {
        return std::nullopt;
    }
    return QSize(width, height);
}

// No stray arguments and no option twice.
QString checkArguments(const QCommandLineParser& parser)
{
    // --stations takes its text as the one argument after it.
    const qsizetype allowed = parser.isSet(QStringLiteral("stations")) ? 1 : 0;
    if (parser.positionalArguments().size() > allowed) {
        return QStringLiteral("unexpected argument '%1'")
            .arg(parser.positionalArguments().at(allowed));
    }
    const QStringList given = parser.optionNames();
    for (const QString& name : given) {
        if (given.count(name) > 1) {
            return QStringLiteral("--%1 is given more than once").arg(name);
        }
    }
    return {};
}

// Exactly one of the modes.
QString readMode(const QCommandLineParser& parser, const Options& options, Request* request)
{
    const std::pair<const QCommandLineOption*, Mode> modes[] = {
        {&options.print, Mode::Print},       {&options.json, Mode::Json},
        {&options.render, Mode::Render},     {&options.setHighTide, Mode::SetHighTide},
        {&options.table, Mode::Table},       {&options.ical, Mode::Calendar},
        {&options.stations, Mode::Stations}, {&options.setStation, Mode::SetStation},
    };
    // --json is a mode of its own, or the form of --table's and --stations' output.
    request->json = parser.isSet(options.json);
    const bool jsonForm =
        request->json && (parser.isSet(options.table) || parser.isSet(options.stations));
    const QCommandLineOption* chosen = nullptr;
    for (const auto& [option, mode] : modes) {
        if (!parser.isSet(*option) || (jsonForm && option == &options.json)) {
            continue;
        }
        if (chosen) {
            return QStringLiteral("%1 and %2 cannot be used together")
                .arg(dashed(*chosen), dashed(*option));
        }
        chosen = option;
        request->mode = mode;
    }
    if (!chosen) {
        return QStringLiteral("give one of --print, --json, --render, --set-high-tide, --table, "
                              "--ical, --stations or --set-station");
    }
    return {};
}

// The options of real stations and tables, and the modes they go with.
QString checkStationCompanions(const QCommandLineParser& parser, const Options& options, Mode mode)
{
    if (parser.isSet(options.days) && mode != Mode::Table && mode != Mode::Calendar) {
        return QStringLiteral("--days goes only with --table or --ical");
    }
    if (parser.isSet(options.station) && mode == Mode::Stations) {
        return QStringLiteral("--station and --stations cannot be used together");
    }
    if (mode == Mode::SetStation) {
        // The window reads the default harmonics file, so the name is looked for there.
        for (const auto* option :
             {&options.station, &options.harmonics, &options.date, &options.time, &options.ampm}) {
            if (parser.isSet(*option)) {
                return QStringLiteral("%1 and --set-station cannot be used together")
                    .arg(dashed(*option));
            }
        }
    }
    if (parser.isSet(options.station) && parser.isSet(options.place)) {
        return QStringLiteral("--place and --station cannot be used together: the station "
                              "gives the place");
    }
    if (parser.isSet(options.harmonics) && !parser.isSet(options.station) &&
        mode != Mode::Stations) {
        return QStringLiteral("--harmonics goes only with --station or --stations");
    }
    return {};
}

// The options that belong to one mode, and those that come only together.
QString checkCompanions(const QCommandLineParser& parser, const Options& options, Mode mode)
{
    for (const auto& [option, owner] :
         {std::pair{&options.place, &options.setHighTide},
          std::pair{&options.size, &options.render}, std::pair{&options.icon, &options.render},
          std::pair{&options.verbose, &options.version}}) {
        if (parser.isSet(*option) && !parser.isSet(*owner)) {
            return QStringLiteral("%1 goes only with %2").arg(dashed(*option), dashed(*owner));
        }
    }
    if (QString problem = checkStationCompanions(parser, options, mode); !problem.isEmpty()) {
        return problem;
    }

    if (mode == Mode::SetHighTide && !parser.isSet(options.station)) {
        for (const auto* option : {&options.place, &options.date, &options.time, &options.ampm}) {
            if (!parser.isSet(*option)) {
                return QStringLiteral("--set-high-tide needs %1").arg(dashed(*option));
            }
        }
    } else {
        const QCommandLineOption* present = nullptr;
        const QCommandLineOption* missing = nullptr;
        for (const auto* option : {&options.date, &options.time, &options.ampm}) {
            if (parser.isSet(*option)) {
                present = present ? present : option;
            } else {
                missing = missing ? missing : option;
            }
        }
        if (present && missing) {
            return QStringLiteral("%1 needs %2").arg(dashed(*present), dashed(*missing));
        }
    }
    return {};
}

// The --date, --time and --ampm entry, and for --set-high-tide the place.
QString readEntry(const QCommandLineParser& parser, const Options& options, Request* request)
{
    request->hasEntry = parser.isSet(options.date);
    if (request->hasEntry) {
        request->date = parser.value(options.date);
        request->time = parser.value(options.time);
        const QString half = parser.value(options.ampm);
        if (half.compare(u"AM", Qt::CaseInsensitive) == 0) {
            request->amPm = 0;
        } else if (half.compare(u"PM", Qt::CaseInsensitive) == 0) {
            request->amPm = 1;
        } else {
            return QStringLiteral("--ampm must be AM or PM, not '%1'").arg(half);
        }
    }

    if (request->mode == Mode::SetHighTide) {
        request->place = parser.value(options.place);
        for (const auto& [option, text] :
             {std::pair{&options.place, request->place}, std::pair{&options.date, request->date},
              std::pair{&options.time, request->time}}) {
            // The settings file would refuse it too; refused here first, the message can name
            // the option, with the notice the dialog gives for it.
            if (!IsOneLine(text.toStdString())) {
                return QStringLiteral("%1: %2").arg(dashed(*option),
                                                    QString::fromUtf8(LoadString(IDS_ONE_LINE)));
            }
        }
    }
    return {};
}

// The picture's file, kind and size for --render.
QString readPicture(const QCommandLineParser& parser, const Options& options, Request* request)
{
    if (request->mode != Mode::Render) {
        return {};
    }
    request->renderPath = parser.value(options.render);
    request->icon = parser.isSet(options.icon);
    request->size = request->icon ? kIconSize : kViewSize;
    if (parser.isSet(options.size)) {
        const std::optional<QSize> size = parseSize(parser.value(options.size));
        if (!size) {
            return QStringLiteral("--size must be WIDTHxHEIGHT, each 1 to %1, not '%2'")
                .arg(kMaxImageSide)
                .arg(parser.value(options.size));
        }
        request->size = *size;
    }
    return {};
}

// The station, its harmonics file, --stations' text, and the days and file of a table.
QString readStations(const QCommandLineParser& parser, const Options& options, Request* request)
{
    request->station = parser.value(options.station);
    if (parser.isSet(options.station) && request->station.isEmpty()) {
        return QStringLiteral("--station needs a station's name");
    }
    request->harmonics = parser.isSet(options.harmonics)
                             ? parser.value(options.harmonics)
                             : QString::fromUtf8(tides::Harmonics::kDefaultPath.data(),
                                                 tides::Harmonics::kDefaultPath.size());
    request->stationsText = parser.positionalArguments().value(0);
    request->followed = parser.value(options.setStation);
    request->calendarPath = parser.value(options.ical);
    if (parser.isSet(options.ical) && request->calendarPath.isEmpty()) {
        return QStringLiteral("--ical needs a file name");
    }
    if (parser.isSet(options.days)) {
        const QString text = parser.value(options.days);
        bool ok =
            std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }) &&
            !text.isEmpty() && text.size() <= 3;
        request->days = ok ? text.toInt() : 0;
        if (request->days < 1 || request->days > 366) {
            return QStringLiteral("--days must be a whole number from 1 to 366, not '%1'")
                .arg(text);
        }
    }
    return {};
}

// Fills `request` from the parsed options; returns the problem for the user, empty when none.
QString readRequest(const QCommandLineParser& parser, const Options& options, Request* request)
{
    // Each step relies on the ones before it: the entry's checks on the mode, for one.
    QString problem = checkArguments(parser);
    if (problem.isEmpty()) {
        problem = readMode(parser, options, request);
    }
    if (problem.isEmpty()) {
        problem = checkCompanions(parser, options, request->mode);
    }
    if (problem.isEmpty()) {
        problem = readEntry(parser, options, request);
    }
    if (problem.isEmpty()) {
        problem = readPicture(parser, options, request);
    }
    if (problem.isEmpty()) {
        problem = readStations(parser, options, request);
    }
    return problem;
}

// The state of the record when the program starts, then the reference from the settings file,
// checked and predicted for the present moment; as at start-up, a refusal is not reported.
// Returns the station the record follows, if any. A settings file that cannot be used gives
// the defaults, and `problem` says why; `stationProblem` says why a station it names is not
// followed.
std::unique_ptr<StationTideSource> startAfresh(CTideClock& clock, const CProfile& profile,
                                               QString* problem, QString* stationProblem)
{
    clock.Reset();
    std::unique_ptr<StationTideSource> station =
        LoadTideRecord(profile, clock, problem, stationProblem);
    clock.SetTimes(FALSE);
    return station;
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
    err << "ebbmark: cannot write the settings file " << profile.path() << ": "
        << profile.errorString() << '\n';
    return kExitFailed;
}

// --set-station: the station is stored by its full name, so the window finds it again.
int setStation(const QString& name, CProfile& profile, QTextStream& err)
{
    std::string fullName;
    if (!name.isEmpty()) {
        const std::optional<tides::Station> station = OpenStation(
            QString::fromUtf8(tides::Harmonics::kDefaultPath.data(),
                              static_cast<qsizetype>(tides::Harmonics::kDefaultPath.size())),
            name, err);
        if (!station) {
            return kExitStation;
        }
        fullName = station->info().name;
    }
    return StoreStationName(profile, fullName) ? kExitDone : storeFailed(profile, err);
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
    const auto x = static_cast<int>(clock.m_dWaterX);
    const auto y = static_cast<int>(clock.m_dWaterY);
    out << "{\n"
        << "  \"place\": " << JsonString(QString::fromUtf8(UpperCasePlace(clock.m_strPlace)))
        << ",\n"
        << "  \"mode\": " << (clock.m_bUseNow ? "\"present\"" : "\"prediction\"") << ",\n"
        << "  \"reference\": " << JsonLocalTime(clock.m_timeHigh) << ",\n"
        << "  \"target\": " << JsonLocalTime(clock.m_timeTarget) << ",\n"
        << "  \"next_high\": " << JsonLocalTime(clock.m_timeNextHigh) << ",\n"
        << "  \"next_low\": " << JsonLocalTime(clock.m_timeNextLow) << ",\n"
        << "  \"rising\": " << (clock.m_bRising == 1 ? "true" : "false") << ",\n"
        << "  \"waterline\": {\"x\": " << x << ", \"y\": " << y << "},\n"
        << "  \"level\": " << JsonNumber((562.0 - y) / 375.0) << ",\n"
        << "  \"minutes_to_next_high\": " << minutesUntil(clock.m_timeTarget, clock.m_timeNextHigh)
        << ",\n"
        << "  \"minutes_to_next_low\": " << minutesUntil(clock.m_timeTarget, clock.m_timeNextLow)
        << "\n"
        << "}\n";
}

// The parser of every option, the window's own included, and whether `arguments` parse.
bool parse(const QStringList& arguments, const Options& options, QCommandLineParser* parser)
{
    // As Qt reads its own options: -platform is one option, not eight.
    parser->setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser->setApplicationDescription(QString::fromLatin1(kDescription));
    parser->addOptions(
        {options.print,       options.json,      options.render, options.size,    options.icon,
         options.setHighTide, options.place,     options.date,   options.time,    options.ampm,
         options.stations,    options.station,   options.table,  options.days,    options.ical,
         options.setStation,  options.harmonics, options.help,   options.version, options.verbose});
    parser->addOptions(ToolkitOptions());
    // The parser takes the first argument for the program's name.
    return parser->parse(arguments.isEmpty() ? QStringList{QStringLiteral("ebbmark")} : arguments);
}

} // namespace

bool WantsPicture(const QStringList& arguments)
{
    const Options options;
    QCommandLineParser parser;
    return parse(arguments, options, &parser) && parser.isSet(options.render);
}

int RunCommandLine(const QStringList& arguments, QTextStream& out, QTextStream& err,
                   const PictureDrawing* drawing)
{
    const Options options;
    QCommandLineParser parser;
    if (!parse(arguments, options, &parser)) {
        return usageError(err, parser.errorText());
    }
    const QList<QCommandLineOption> toolkitOptions = ToolkitOptions();
    for (const QCommandLineOption& option : toolkitOptions) {
        if (parser.isSet(option)) {
            return usageError(err, QStringLiteral("-%1 is for the window and goes with no other "
                                                  "options")
                                       .arg(option.names().constFirst()));
        }
    }
    if (parser.isSet(options.help)) {
        out << parser.helpText();
        return kExitDone;
    }
    if (parser.isSet(options.version)) {
        // The release, as the package and the About box give it.
        out << "ebbmark " << EBBMARK_VERSION << '\n';
        if (parser.isSet(options.verbose)) {
            out << QString::fromUtf8(ProgramVersionText());
        }
        return kExitDone;
    }
    Request request;
    if (const QString problem = readRequest(parser, options, &request); !problem.isEmpty()) {
        return usageError(err, problem);
    }

    if (request.mode == Mode::Stations) {
        return ListStations(request.harmonics, request.stationsText, request.json, out, err);
    }

    CProfile profile(DefaultProfilePath());
    if (request.mode == Mode::SetStation) {
        return setStation(request.followed, profile, err);
    }
    // Kept after the run, as long as theTideClock may point to it.
    static std::unique_ptr<StationTideSource> followedStation;
    QString loadProblem;
    QString stationProblem;
    followedStation = startAfresh(theTideClock, profile, &loadProblem, &stationProblem);
    std::unique_ptr<StationSession> station;
    if (!request.station.isEmpty()) {
        station = StationSession::Open(request.harmonics, request.station, theTideClock, err);
        if (!station) {
            return kExitStation;
        }
    }
    // A store looks at the file again and names the same cause if it is still there.
    if (request.mode == Mode::SetHighTide && !station) {
        return setHighTide(request, profile, err);
    }
    if (!loadProblem.isEmpty() && request.mode != Mode::SetHighTide && !station) {
        err << "ebbmark: cannot read the settings file " << profile.path() << ": " << loadProblem
            << "; the default reference is used\n";
    }
    if (!stationProblem.isEmpty() && !station) {
        err << "ebbmark: cannot follow the station named in the settings file: " << stationProblem
            << "; the stored reference is used\n";
    }
    if (request.hasEntry) {
        theTideClock.m_strPredictDate = request.date.toStdString();
        theTideClock.m_strPredictTime = request.time.toStdString();
        theTideClock.m_nPredictAmPm = request.amPm;
        if (!theTideClock.SetTimes(TRUE)) {
            return reportRefusal(theTideClock, err);
        }
    }
    // As every paint of the window does.
    theTideClock.Update();
    if (request.mode == Mode::SetHighTide) {
        Request observed = request;
        const HighTideEntry high = station->LatestHighEntry();
        observed.place = QString::fromStdString(high.place);
        observed.date = QString::fromStdString(high.date);
        observed.time = QString::fromStdString(high.time);
        observed.amPm = high.amPm;
        // The moment only chose the high; a reference must lie before the present.
        theTideClock.m_bUseNow = TRUE;
        return setHighTide(observed, profile, err);
    }
    if (request.mode == Mode::Table || request.mode == Mode::Calendar) {
        // Without --station, the station the window follows, as the clock's record does.
        const tides::Station* tableStation = station           ? &station->station()
                                             : followedStation ? &followedStation->station()
                                                               : nullptr;
        return WriteTideTable(theTideClock, tableStation,
                              {request.days, request.json, request.calendarPath}, out, err);
    }
    if (request.mode == Mode::Print) {
        writeTexts(theTideClock, out);
    } else if (request.mode == Mode::Json) {
        writeJson(theTideClock, out);
    } else if (!drawing) {
        err << "ebbmark: cannot draw " << request.renderPath << ": no picture library\n";
        return kExitFailed;
    } else if (QString error;
               !drawing->render(request.renderPath, request.size, request.icon, &error)) {
        err << "ebbmark: " << error << '\n';
        return kExitFailed;
    }
    return kExitDone;
}
