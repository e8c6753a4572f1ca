#include "app/cli/options.h"

#include "app/cli/exitstatus.h"
#include "app/core/quotedtext.h"
#include "platform/profile.h"
#include "res/resource.h"
#include "res/strings.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

constexpr int kMaxImageSide = 8192;
constexpr int kMostPlotDays = 7;

bool allDigits(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// One side of a --size value: digits only, 1 to 8192.
int imageSide(QStringView text)
{
    if (text.isEmpty() || !allDigits(text)) {
        return 0;
    }
    bool ok = false;
    const int side = text.toInt(&ok);
    return ok && side <= kMaxImageSide ? side : 0;
}

QString readSize(const QString& value, Request& request)
{
    const qsizetype cross = value.indexOf(u'x');
    const int width = cross < 0 ? 0 : imageSide(QStringView(value).left(cross));
    const int height = cross < 0 ? 0 : imageSide(QStringView(value).mid(cross + 1));
    if (width == 0 || height == 0) {
        return QStringLiteral("--size must be WIDTHxHEIGHT, each 1 to %1, not '%2'")
            .arg(kMaxImageSide)
            .arg(value);
    }
    request.size = QSize(width, height);
    return {};
}

// The settings file would refuse a stored text of more than one line too; refused here
// first, the message can name the option, with the notice the dialog gives for it.
QString oneLine(const QString& option, const QString& value, const Request& request)
{
    if (request.mode == Mode::SetHighTide && !IsOneLine(value.toStdString())) {
        return QStringLiteral("--%1: %2").arg(option, QString::fromUtf8(LoadString(IDS_ONE_LINE)));
    }
    return {};
}

// Bytes that are not UTF-8 reach the program as replacement characters; stored or looked
// up, they would be taken for what the user meant.
QString validUtf8(const QString& option, const QString& value)
{
    if (value.contains(QChar::ReplacementCharacter)) {
        return QStringLiteral("--%1: not valid UTF-8").arg(option);
    }
    return {};
}

QString readPlace(const QString& value, Request& request)
{
    request.place = value;
    if (QString problem = validUtf8(QStringLiteral("place"), value); !problem.isEmpty()) {
        return problem;
    }
    return oneLine(QStringLiteral("place"), value, request);
}

QString readDate(const QString& value, Request& request)
{
    request.hasEntry = true;
    request.date = value;
    return oneLine(QStringLiteral("date"), value, request);
}

QString readTime(const QString& value, Request& request)
{
    request.time = value;
    return oneLine(QStringLiteral("time"), value, request);
}

QString readAmPm(const QString& value, Request& request)
{
    if (value.compare(u"AM", Qt::CaseInsensitive) != 0 &&
        value.compare(u"PM", Qt::CaseInsensitive) != 0) {
        return QStringLiteral("--ampm must be AM or PM, not '%1'").arg(value);
    }
    // Read with the date and time, which it must not contradict.
    request.halfOfDay = value;
    return {};
}

QString readStation(const QString& value, Request& request)
{
    if (value.isEmpty()) {
        return QStringLiteral("--station needs a station's name");
    }
    request.station = value;
    return validUtf8(QStringLiteral("station"), value);
}

QString readDays(const QString& value, Request& request)
{
    request.daysGiven = true;
    request.days = allDigits(value) && !value.isEmpty() && value.size() <= 3 ? value.toInt() : 0;
    // A curve of more days would be too dense to read.
    const int most = request.mode == Mode::Plot ? kMostPlotDays : 366;
    if (request.days < 1 || request.days > most) {
        return QStringLiteral("--days must be a whole number from 1 to %1, not '%2'")
            .arg(most)
            .arg(value);
    }
    return {};
}

QString readCalendar(const QString& value, Request& request)
{
    if (value.isEmpty()) {
        return QStringLiteral("--ical needs a file name");
    }
    request.calendarPath = value;
    return {};
}

QString readNear(const QString& value, Request& request)
{
    const std::optional<tides::GeoPoint> place = tides::parseCoordinates(value.toStdString());
    if (!place) {
        return QStringLiteral("--near must be LATITUDE,LONGITUDE in degrees (42.35,-71.05 or "
                              "42°21'N,71°03'W), not %1")
            .arg(QuotedText(value));
    }
    request.near = *place;
    return {};
}

QString readCount(const QString& value, Request& request)
{
    request.count = allDigits(value) && !value.isEmpty() && value.size() <= 4 ? value.toInt() : 0;
    if (request.count < 1 || request.count > 1000) {
        return QStringLiteral("--count must be a whole number from 1 to 1000, not %1")
            .arg(QuotedText(value));
    }
    return {};
}

QString readUnits(const QString& value, Request& request)
{
    request.units = ParseHeightUnits(value);
    if (!request.units) {
        return QStringLiteral("--units must be feet or metres, not %1").arg(QuotedText(value));
    }
    return {};
}

QString readAlarm(const QString& value, Request& request)
{
    const int minutes =
        allDigits(value) && !value.isEmpty() && value.size() <= 4 ? value.toInt() : -1;
    if (minutes < 0 || minutes > 1440) {
        return QStringLiteral("--alarm must be a whole number of minutes from 0 to 1440, not %1")
            .arg(QuotedText(value));
    }
    request.alarmMinutes = minutes;
    return {};
}

QString readMonth(const QString& value, Request& request)
{
    const QDate first =
        QDate::fromString(value + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
    if (value.size() != 7 || !first.isValid()) {
        return QStringLiteral("--month must be YEAR-MONTH such as 2027-01, not %1")
            .arg(QuotedText(value));
    }
    // The years a date typed for the clock may name.
    if (first.year() < 1970 || first.year() > 2059) {
        return QStringLiteral("--month must lie in the years 1970 to 2059, not %1")
            .arg(QuotedText(value));
    }
    request.month = first;
    return {};
}

QString readMonths(const QString& value, Request& request)
{
    request.months = allDigits(value) && !value.isEmpty() && value.size() <= 2 ? value.toInt() : 0;
    if (*request.months < 1 || *request.months > 12) {
        return QStringLiteral("--months must be a whole number from 1 to 12, not %1")
            .arg(QuotedText(value));
    }
    return {};
}

QString readWindowLevel(const QString& option, const QString& value, Request& request)
{
    bool ok = false;
    const double level = value.toDouble(&ok);
    // Beyond any tide on Earth in either unit, or in percent of the range.
    if (!ok || !std::isfinite(level) || std::abs(level) > 1000) {
        return QStringLiteral("--%1 must be a level such as 1.2 or -0.3, not %2")
            .arg(option, QuotedText(value));
    }
    request.windowLevel = level;
    return {};
}

std::vector<OptionSpec> optionTable()
{
    const QString date = QStringLiteral("date");
    const QString time = QStringLiteral("time");
    const QString ampm = QStringLiteral("ampm");
    const QString setStation = QStringLiteral("set-station");
    // What --month and --months leave out of the tide book's grid of days.
    const QStringList notInAMonth = {QStringLiteral("json"),  QStringLiteral("csv"),
                                     QStringLiteral("days"),  QStringLiteral("below"),
                                     QStringLiteral("above"), QStringLiteral("moon")};
    return {
        {.names = {QStringLiteral("print")},
         .description = QStringLiteral("Print the clock's texts, one a line."),
         .mode = Mode::Print},
        {.names = {QStringLiteral("json")},
         .description = QStringLiteral("Print the prediction as one JSON object."),
         .mode = Mode::Json,
         .companionOf = {QStringLiteral("table"), QStringLiteral("stations"),
                         QStringLiteral("near")},
         .read =
             [](const QString&, Request& request) {
                 request.json = true;
                 return QString();
             }},
        {.names = {QStringLiteral("render")},
         .valueName = QStringLiteral("file"),
         .description = QStringLiteral("Draw the clock's picture into a PNG file."),
         .mode = Mode::Render,
         .read =
             [](const QString& value, Request& request) {
                 request.renderPath = value;
                 return QString();
             }},
        {.names = {QStringLiteral("plot")},
         .valueName = QStringLiteral("file"),
         .description = QStringLiteral("Draw the tide window's curve of the days into a PNG "
                                       "file."),
         .mode = Mode::Plot,
         .read =
             [](const QString& value, Request& request) {
                 request.renderPath = value;
                 return QString();
             }},
        {.names = {QStringLiteral("size")},
         .valueName = QStringLiteral("WxH"),
         .description = QStringLiteral("Size of the picture in pixels (default 875x570, "
                                       "32x32 with --icon, 1000x400 with --plot)."),
         .goesOnlyWith = {QStringLiteral("render"), QStringLiteral("plot")},
         .read = readSize},
        {.names = {QStringLiteral("icon")},
         .description = QStringLiteral("Draw the minimised picture instead of the window's."),
         .goesOnlyWith = {QStringLiteral("render")},
         .read =
             [](const QString&, Request& request) {
                 request.icon = true;
                 return QString();
             }},
        {.names = {QStringLiteral("set-high-tide")},
         .description = QStringLiteral("Check and store a new reference high tide."),
         .mode = Mode::SetHighTide,
         .needs = {QStringLiteral("place"), date, time},
         .needsUnless = QStringLiteral("station")},
        {.names = {QStringLiteral("place")},
         .valueName = QStringLiteral("place"),
         .description = QStringLiteral("Place of the high tide, at most 23 characters."),
         .cannotGoWith = {QStringLiteral("station")},
         .conflictReason = QStringLiteral("the station gives the place"),
         .goesOnlyWith = {QStringLiteral("set-high-tide")},
         .read = readPlace},
        {.names = {date},
         .valueName = date,
         .description = QStringLiteral("Date as month/day/year (two-digit years 00 to 59 are "
                                       "2000 to 2059, 70 to 99 1970 to 1999) or as "
                                       "year-month-day (ISO)."),
         .cannotGoWith = {setStation},
         .needs = {time},
         .read = readDate},
        {.names = {time},
         .valueName = time,
         .description = QStringLiteral("Time of day as hour:minute: on the 12-hour clock with AM "
                                       "or PM after it or in --ampm, else on the 24-hour clock."),
         .cannotGoWith = {setStation},
         .needs = {date},
         .read = readTime},
        {.names = {ampm},
         .valueName = QStringLiteral("AM|PM"),
         .description = QStringLiteral("AM or PM, any letter case, for a 12-hour --time."),
         .cannotGoWith = {setStation},
         .needs = {time},
         .read = readAmPm},
        {.names = {QStringLiteral("stations")},
         .description = QStringLiteral("List the tide stations whose name contains the text "
                                       "given after it (all without one)."),
         .mode = Mode::Stations,
         .takesArgument = true,
         .read =
             [](const QString& value, Request& request) {
                 request.stationsText = value;
                 return validUtf8(QStringLiteral("stations"), value);
             }},
        {.names = {QStringLiteral("currents")},
         .description = QStringLiteral("With --stations or --near, list the current stations "
                                       "instead: --station NAME of one gives its slack water, "
                                       "flood and ebb with --table, --ical or --plot."),
         .goesOnlyWith = {QStringLiteral("stations"), QStringLiteral("near")},
         .read =
             [](const QString&, Request& request) {
                 request.currents = true;
                 return QString();
             }},
        {.names = {QStringLiteral("station")},
         .valueName = QStringLiteral("name"),
         .description = QStringLiteral("Predict for a real station: its full name or a text "
                                       "found in one name only."),
         .cannotGoWith = {QStringLiteral("stations"), setStation, QStringLiteral("near")},
         .read = readStation},
        {.names = {QStringLiteral("table")},
         .description = QStringLiteral("Print every high and low water from the moment."),
         .mode = Mode::Table},
        {.names = {QStringLiteral("csv")},
         .description = QStringLiteral("With --table, the tide window's table of whole days as "
                                       "CSV with a header line."),
         .cannotGoWith = {QStringLiteral("json")},
         .goesOnlyWith = {QStringLiteral("table")},
         .read =
             [](const QString&, Request& request) {
                 request.csv = true;
                 return QString();
             }},
        {.names = {QStringLiteral("days")},
         .valueName = QStringLiteral("N"),
         .description = QStringLiteral("Days of --table or --ical, 1 to 366 (default 7), or of "
                                       "--plot, 1 to 7 (default 1)."),
         .goesOnlyWith = {QStringLiteral("table"), QStringLiteral("ical"), QStringLiteral("plot")},
         .read = readDays},
        {.names = {QStringLiteral("ical")},
         .valueName = QStringLiteral("file"),
         .description = QStringLiteral("Write the highs and lows as an iCalendar file."),
         .mode = Mode::Calendar,
         .read = readCalendar},
        {.names = {QStringLiteral("alarm")},
         .valueName = QStringLiteral("minutes"),
         .description = QStringLiteral("With --ical, a reminder this many minutes before each "
                                       "high and low water, 0 to 1440."),
         .goesOnlyWith = {QStringLiteral("ical")},
         .read = readAlarm},
        {.names = {QStringLiteral("pdf")},
         .valueName = QStringLiteral("file"),
         .description = QStringLiteral("Write the tide book, a month a page, as a PDF file."),
         .mode = Mode::Book,
         .read =
             [](const QString& value, Request& request) {
                 request.renderPath = value;
                 return value.isEmpty() ? QStringLiteral("--pdf needs a file name") : QString();
             }},
        {.names = {QStringLiteral("month")},
         .valueName = QStringLiteral("YYYY-MM"),
         .description = QStringLiteral("With --table or --pdf, the month to begin with (default: "
                                       "the moment's)."),
         .cannotGoWith = notInAMonth,
         .conflictReason = QStringLiteral("a month is printed as a grid of days"),
         .goesOnlyWith = {QStringLiteral("table"), QStringLiteral("pdf")},
         .read = readMonth},
        {.names = {QStringLiteral("months")},
         .valueName = QStringLiteral("N"),
         .description = QStringLiteral("How many months --table or --pdf gives, 1 to 12 "
                                       "(default 1)."),
         .cannotGoWith = notInAMonth,
         .conflictReason = QStringLiteral("a month is printed as a grid of days"),
         .goesOnlyWith = {QStringLiteral("table"), QStringLiteral("pdf")},
         .read = readMonths},
        {.names = {QStringLiteral("below")},
         .valueName = QStringLiteral("level"),
         .description = QStringLiteral("With --table or --ical, when the water is below this "
                                       "level, in --units above the chart datum (the one-tide "
                                       "model: a percentage of the range)."),
         .cannotGoWith = {QStringLiteral("above")},
         .goesOnlyWith = {QStringLiteral("table"), QStringLiteral("ical")},
         .read =
             [](const QString& value, Request& request) {
                 request.windowSide = tides::LevelSide::Below;
                 return readWindowLevel(QStringLiteral("below"), value, request);
             }},
        {.names = {QStringLiteral("above")},
         .valueName = QStringLiteral("level"),
         .description = QStringLiteral("With --table or --ical, when the water is above this "
                                       "level, as for --below."),
         .goesOnlyWith = {QStringLiteral("table"), QStringLiteral("ical")},
         .read =
             [](const QString& value, Request& request) {
                 request.windowSide = tides::LevelSide::Above;
                 return readWindowLevel(QStringLiteral("above"), value, request);
             }},
        {.names = {QStringLiteral("daylight")},
         .description = QStringLiteral("With --below or --above, only the windows' part "
                                       "between sunrise and sunset."),
         .cannotGoWith = {QStringLiteral("twilight")},
         .goesOnlyWith = {QStringLiteral("below"), QStringLiteral("above")},
         .read =
             [](const QString&, Request& request) {
                 request.daylight = DaylightRule::Sunlight;
                 return QString();
             }},
        {.names = {QStringLiteral("twilight")},
         .description = QStringLiteral("With --below or --above, only the windows' part "
                                       "between the start and end of civil twilight."),
         .goesOnlyWith = {QStringLiteral("below"), QStringLiteral("above")},
         .read =
             [](const QString&, Request& request) {
                 request.daylight = DaylightRule::CivilTwilight;
                 return QString();
             }},
        {.names = {QStringLiteral("moon")},
         .description = QStringLiteral("With --table at a station, the moonrises and moonsets "
                                       "and the spring and neap tides among the highs and "
                                       "lows."),
         .cannotGoWith = {QStringLiteral("json"), QStringLiteral("csv")},
         .conflictReason = QStringLiteral("--json always has them, the CSV table no room for "
                                          "them"),
         .goesOnlyWith = {QStringLiteral("table")},
         .read =
             [](const QString&, Request& request) {
                 request.moon = true;
                 return QString();
             }},
        {.names = {setStation},
         .valueName = QStringLiteral("name"),
         .description = QStringLiteral("Have the window follow a tide station, named as for "
                                       "--station; \"\" stops following one."),
         .mode = Mode::SetStation,
         .read =
             [](const QString& value, Request& request) {
                 request.followed = value;
                 return validUtf8(QStringLiteral("set-station"), value);
             }},
        {.names = {QStringLiteral("near")},
         .valueName = QStringLiteral("LAT,LON"),
         .description = QStringLiteral("List the tide stations nearest to a place: "
                                       "42.35,-71.05 or 42°21'N,71°03'W."),
         .mode = Mode::Near,
         .read = readNear},
        {.names = {QStringLiteral("count")},
         .valueName = QStringLiteral("N"),
         .description = QStringLiteral("How many stations --near lists, 1 to 1000 (default 10)."),
         .goesOnlyWith = {QStringLiteral("near")},
         .read = readCount},
        {.names = {QStringLiteral("units")},
         .valueName = QStringLiteral("feet|metres"),
         .description = QStringLiteral("Heights and distances in feet or metres for this "
                                       "command (default: the setting Units, else the "
                                       "locale's)."),
         .goesOnlyWith = {QStringLiteral("table"), QStringLiteral("ical"), QStringLiteral("near"),
                          QStringLiteral("plot"), QStringLiteral("pdf"), QStringLiteral("station"),
                          setStation},
         .read = readUnits},
        {.names = {QStringLiteral("harmonics")},
         .valueName = QStringLiteral("file"),
         .description = QStringLiteral("Read only this harmonics file (TCD), not every "
                                       "installed one."),
         // The window reads every installed harmonics file, so --set-station looks there.
         .cannotGoWith = {setStation},
         .goesOnlyWith = {QStringLiteral("station"), QStringLiteral("stations"),
                          QStringLiteral("near")},
         .read =
             [](const QString& value, Request& request) {
                 request.harmonics = value;
                 return value.isEmpty() ? QStringLiteral("--harmonics needs a file name")
                                        : QString();
             }},
        {.names = {QStringLiteral("h"), QStringLiteral("help")},
         .description = QStringLiteral("Show this help."),
         .mode = Mode::Help},
        {.names = {QStringLiteral("v"), QStringLiteral("version")},
         .description = QStringLiteral("Show the version."),
         .mode = Mode::Version},
        {.names = {QStringLiteral("verbose")},
         .description = QStringLiteral("With --version, the executable's version block too."),
         .goesOnlyWith = {QStringLiteral("version")},
         .read =
             [](const QString&, Request& request) {
                 request.verbose = true;
                 return QString();
             }},
    };
}

// The statuses after one another, a line never wider than this unless one status is.
constexpr qsizetype kExitStatusWidth = 90;

QString exitStatusParagraph()
{
    QString paragraph = QStringLiteral("Exit status:");
    qsizetype lineStart = 0;
    for (std::size_t i = 0; i < kExitStatusMeanings.size(); ++i) {
        const QString item = QString::number(kExitStatusMeanings[i].status) + u' ' +
                             QString::fromUtf8(kExitStatusMeanings[i].meaning) +
                             (i + 1 < kExitStatusMeanings.size() ? u',' : u'.');
        if (paragraph.size() - lineStart + 1 + item.size() > kExitStatusWidth) {
            paragraph += u'\n';
            lineStart = paragraph.size();
        } else {
            paragraph += u' ';
        }
        paragraph += item;
    }
    return paragraph;
}

} // namespace

std::span<const OptionSpec> CommandLineOptions()
{
    static const std::vector<OptionSpec> table = optionTable();
    return table;
}

QString CommandLineSynopsis()
{
    return QStringLiteral(
               "A tide clock. Without options it opens its window; with them it works headless:\n"
               "  --print | --json | --render FILE.png [--size WxH] [--icon]\n"
               "      the tide now, or with --date D --time T [--ampm AM|PM] at that moment\n"
               "  --set-high-tide --place P --date D --time T [--ampm AM|PM]\n"
               "      check and store a new reference high tide\n"
               "  --table [--json] | --ical FILE.ics [--alarm MINUTES]  [--days N]\n"
               "      every high and low water for N days from the moment; --alarm adds a\n"
               "      reminder MINUTES before each to the calendar\n"
               "  --table --csv [--days N] | --plot FILE.png [--days N] [--size WxH]\n"
               "      the tide window's table or curve of N days from the moment's midnight\n"
               "  --table --month YYYY-MM [--months N] | --pdf FILE.pdf [--month YYYY-MM] "
               "[--months N]\n"
               "      the tide book: N months from that month, as a grid or a month a page\n"
               "  --table | --ical FILE.ics  --below|--above LEVEL [--daylight|--twilight]\n"
               "      when the water is below (above) LEVEL, in daylight or civil twilight\n"
               "Real stations:\n"
               "  --stations [TEXT] [--json]   the tide stations whose name contains TEXT\n"
               "  --near LAT,LON [--count N] [--json]   the tide stations nearest to a place\n"
               "  --stations [TEXT] --currents | --near LAT,LON --currents   current stations\n"
               "  --station NAME with --print, --json, --render, --plot, --table, --ical or --pdf\n"
               "      predict for that station, in its time zone, instead of the stored "
               "reference\n"
               "  --set-high-tide --station NAME [--date D --time T [--ampm AM|PM]]\n"
               "      store the station's latest high water before the moment as the reference\n"
               "  --set-station NAME | \"\"\n"
               "      have the window follow that station, or (\"\") stop following one\n"
               "  --units feet|metres   heights and distances of --table, --ical, --plot, --pdf, "
               "--near\n") +
           exitStatusParagraph();
}
