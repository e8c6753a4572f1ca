/*
 * Runs the clock without a window: it parses the arguments, checks them against each other, then
 * prints, draws or stores a tide. RunCommandLine resets the shared theTideClock and loads the
 * reference from the settings profile before a mode uses either. Storing a new reference ends the
 * run there. The other modes first apply the --date, --time and --ampm entry if there is one, then
 * call Update, and only then write the texts, the JSON or the picture. Messages for the user go to
 * err, and the exit status tells the kinds of failure apart.
 */
#include "commandline.h"

#include "display/render.h"
#include "model/tideclock.h"
#include "model/tideformat.h"
#include "platform/profile.h"
#include "platform/textcase.h"
#include "res/resource.h"
#include "res/strings.h"
#include "sethightide.h"
#include "settings.h"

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

// The help text in kDescription spells these numbers out again, so change both together.
constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitInvalid = 3;
constexpr int kExitOrder = 4;

// Holds for width and height separately; the message for a bad --size takes its number from here.
constexpr int kMaxImageSide = 8192;
// The help of --size repeats these defaults as plain text.
constexpr QSize kViewSize(875, 570);
constexpr QSize kIconSize(32, 32);

enum class Mode { Print, Json, Render, SetHighTide };

// What the options ask for, checked against each other.
struct Request {
    // readRequest overwrites this or refuses the request: a command line with no mode option is an
    // error, not a --print.
    Mode mode = Mode::Print;
    // The --date, --time and --ampm entry, when given.
    bool hasEntry = false;
    // Date and time stay as typed; whether they form a real moment is decided later, by the clock.
    QString date;
    QString time;
    // 0 for AM, 1 for PM, the form in which the clock and HighTideEntry receive it.
    std::int16_t amPm = 0;
    // Filled only for --set-high-tide, as the three fields after it are only for --render.
    QString place;
    QString renderPath;
    QSize size;
    bool icon = false;
};

// RunCommandLine registers these objects with the parser and readRequest asks about them through
// the same objects. A new option therefore has to be added here and to the addOptions call; those
// with a third argument take a value.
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
    QCommandLineOption help{QStringLiteral("help"), QStringLiteral("Show this help.")};
    QCommandLineOption version{QStringLiteral("version"), QStringLiteral("Show the version.")};
};

constexpr const char* kDescription =
    "A tide clock. Without options it opens its window; with them it works headless:\n"
    "  --print | --json | --render FILE.png [--size WxH] [--icon]\n"
    "      the tide now, or with --date D --time T --ampm AM|PM at that moment\n"
    "  --set-high-tide --place P --date D --time T --ampm AM|PM\n"
    "      check and store a new reference high tide\n"
    "Exit status: 0 done, 1 a failed write, 2 a usage error or a place that is too long,\n"
    "3 an invalid date or time, 4 a reference high tide not earlier than the target.";

// The option as the user types it, for messages: options.size gives "--size".
QString dashed(const QCommandLineOption& option)
{
    return QStringLiteral("--") + option.names().constFirst();
}

// Hands back the usage status so that a caller can report and return in one statement.
int usageError(QTextStream& err, const QString& message)
{
    err << "ebbmark: " << message << '\n';
    return kExitUsage;
}

// One side of a --size value: digits only, 1 to 8192.
int imageSide(QStringView text)
{
    // Digits are checked first because toInt would also take a sign or blanks around the number. 0
    // means refused, which also turns away a typed 0.
    if (text.isEmpty() ||
        !std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; })) {
        return 0;
    }
    // A run of digits too long for an int leaves ok false, so it is refused instead of wrapping to
    // some other number.
    bool ok = false;
    const int side = text.toInt(&ok);
    return ok && side <= kMaxImageSide ? side : 0;
}

// Splits at the first lower-case x and leaves the rest to imageSide. "640x480" gives 640 and 480;
// "640x480x2" leaves "480x2" for the height, which fails on its x; "x480" fails on the empty
// width.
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

// Fills `request` from the parsed options; returns the problem for the user, empty when none.
QString readRequest(const QCommandLineParser& parser, const Options& options, Request* request)
{
    if (!parser.positionalArguments().isEmpty()) {
        return QStringLiteral("unexpected argument '%1'")
            .arg(parser.positionalArguments().constFirst());
    }
    // optionNames holds a name once for each time it was given. Without this check a repeated
    // option would pass unnoticed, since value() returns just the last one.
    const QStringList given = parser.optionNames();
    for (const QString& name : given) {
        if (given.count(name) > 1) {
            return QStringLiteral("--%1 is given more than once").arg(name);
        }
    }

    const std::pair<const QCommandLineOption*, Mode> modes[] = {
        {&options.print, Mode::Print},
        {&options.json, Mode::Json},
        {&options.render, Mode::Render},
        {&options.setHighTide, Mode::SetHighTide},
    };
    // Keeps the first mode found so that a clash can name both. The order is that of the table,
    // not of the command line: "--json --print" is reported as --print and --json.
    const QCommandLineOption* chosen = nullptr;
    for (const auto& [option, mode] : modes) {
        if (!parser.isSet(*option)) {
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
        return QStringLiteral("give one of --print, --json, --render or --set-high-tide");
    }

    // Each pair is an option and the mode it depends on. With "--print --icon" the last pair
    // matches and the answer is "--icon goes only with --render".
    for (const auto& [option, owner] :
         {std::pair{&options.place, &options.setHighTide},
          std::pair{&options.size, &options.render}, std::pair{&options.icon, &options.render}}) {
        if (parser.isSet(*option) && !parser.isSet(*owner)) {
            return QStringLiteral("%1 goes only with %2").arg(dashed(*option), dashed(*owner));
        }
    }

    const bool setting = request->mode == Mode::SetHighTide;
    if (setting) {
        for (const auto* option : {&options.place, &options.date, &options.time, &options.ampm}) {
            if (!parser.isSet(*option)) {
                return QStringLiteral("--set-high-tide needs %1").arg(dashed(*option));
            }
        }
    } else {
        // Outside --set-high-tide the three entry options come together or not at all. Remembering
        // the first one present and the first one missing is enough for the message: --date and
        // --time alone give "--date needs --ampm".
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

    // After the checks above, --date being set means that --time and --ampm are set too, so it can
    // stand for all three.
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

    // This runs before the clock and the settings are touched, so a refused text changes neither
    // and ends as a usage error.
    if (setting) {
        request->place = parser.value(options.place);
        for (const auto& [option, text] :
             {std::pair{&options.place, request->place}, std::pair{&options.date, request->date},
              std::pair{&options.time, request->time}}) {
            // The notice the dialog gives for it.
            if (!IsOneLine(text.toStdString())) {
                return QStringLiteral("%1: %2").arg(dashed(*option),
                                                    QString::fromUtf8(LoadString(IDS_ONE_LINE)));
            }
        }
    }

    if (request->mode == Mode::Render) {
        request->renderPath = parser.value(options.render);
        request->icon = parser.isSet(options.icon);
        // Starts from the default of the chosen picture, which --size then replaces for either
        // kind: "--icon --size 64x64" asks for the minimised picture at 64 by 64.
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
    }
    return {};
}

// The state of the record when the program starts, then the reference from the settings file,
// checked and predicted for the present moment; as at start-up, a refusal is not reported.
// A settings file that cannot be used gives the defaults, and `problem` says why.
void startAfresh(CTideClock& clock, const CProfile& profile, QString* problem)
{
    // theTideClock outlives a single call of RunCommandLine, so an entry, a flag or a result from
    // earlier use would otherwise carry over into this run.
    clock.m_strPredictDate.clear();
    clock.m_strPredictTime.clear();
    clock.m_nPredictAmPm = 0;
    clock.m_bUseNow = TRUE;
    clock.m_bOrderError = FALSE;
    clock.m_timeSaved = CTime();
    clock.m_timeHigh = CTime();
    clock.m_timeTarget = CTime();
    clock.m_timeNextHigh = CTime();
    clock.m_timeNextLow = CTime();
    clock.m_dWaterX = 0.0;
    clock.m_dWaterY = 0.0;
    clock.m_bRising = FALSE;
    // Has to come before SetTimes, which works from the reference this puts into the clock.
    LoadReference(profile, clock, problem);
    clock.SetTimes(FALSE);
}

// The notice the window shows for a refused entry, chosen by the same rule.
int reportRefusal(CTideClock& clock, QTextStream& err)
{
    // A raised flag means the order of the times was wrong; any other refusal counts as an invalid
    // date or time. The flag is lowered once reported, or a later invalid date would be announced
    // as an order error.
    if (clock.m_bOrderError == 1) {
        clock.m_bOrderError = FALSE;
        err << QString::fromUtf8(LoadString(IDS_ORDER_ERROR)) << '\n';
        return kExitOrder;
    }
    err << QString::fromUtf8(LoadString(IDS_INVALID_DATE)) << '\n';
    return kExitInvalid;
}

// Passes the entry to AcceptHighTide and turns its outcome into an exit status. Both kinds of
// refusal leave the switch the same way, and reportRefusal tells them apart by the clock's flag.
int setHighTide(const Request& request, CProfile& profile, QTextStream& err)
{
    // Characters as the user sees them, not bytes or UTF-16 units.
    if (request.place.toUcs4().size() > kMaxPlaceCharacters) {
        // toUcs4 yields one element for each code point: an emoji that takes two UTF-16 units and
        // four UTF-8 bytes counts as 1 towards the limit.
        err << QString::fromUtf8(
                   FormatString1(AFX_IDP_PARSE_STRING_SIZE, std::to_string(kMaxPlaceCharacters)))
            << '\n';
        return kExitUsage;
    }
    // toStdString encodes as UTF-8, which matches the fromUtf8 used when the clock's texts are
    // written out.
    const HighTideEntry entry{request.place.toStdString(), request.date.toStdString(),
                              request.time.toStdString(), request.amPm};
    switch (AcceptHighTide(theTideClock, profile, entry)) {
    case SetHighTideOutcome::Stored:
        return kExitDone;
    case SetHighTideOutcome::StoreFailed:
        err << "ebbmark: cannot write the settings file " << profile.path() << ": "
            << profile.errorString() << '\n';
        return kExitFailed;
    case SetHighTideOutcome::Invalid:
    case SetHighTideOutcome::OrderError:
        break;
    }
    return reportRefusal(theTideClock, err);
}

// Shows what the last prediction left in the clock and computes no tide itself, so Update has to
// run first. The date and time between the two tides are those of the target.
void writeTexts(const CTideClock& clock, QTextStream& out)
{
    out << QString::fromUtf8(UpperCasePlace(clock.m_strPlace)) << '\n'
        << "High Tide: " << QString::fromUtf8(FormatTimeOfDay(clock.m_timeNextHigh)) << '\n'
        << QString::fromUtf8(FormatDate(clock.m_timeTarget)) << '\n'
        << QString::fromUtf8(FormatTimeOfDay(clock.m_timeTarget)) << '\n'
        << "Low Tide: " << QString::fromUtf8(FormatTimeOfDay(clock.m_timeNextLow)) << '\n'
        << (clock.m_bRising == 1 ? "Rising" : "Falling") << '\n';
}

// Returns the text with its surrounding quotes, so callers add none. Characters beyond ASCII are
// copied as they are, which JSON permits; only quotes, backslashes and control characters below
// 0x20 need an escape.
QString jsonString(const QString& text)
{
    QString quoted = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c == u'"' || c == u'\\') {
            quoted += u'\\';
            quoted += c;
        } else if (c == u'\n') {
            quoted += QStringLiteral("\\n");
        } else if (c == u'\t') {
            quoted += QStringLiteral("\\t");
        } else if (c.unicode() < 0x20) {
            quoted += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QChar(u'0'));
        } else {
            quoted += c;
        }
    }
    return quoted + u'"';
}

// 1995-01-01T18:00:00-08:00, or null where the time has no local calendar fields.
QString jsonLocalTime(CTime time)
{
    std::tm fields{};
    if (!time.GetLocalTm(&fields)) {
        return QStringLiteral("null");
    }
    // tm_gmtoff is in seconds east of UTC. The sign is written separately, so the size is taken
    // first to keep a minus out of the hours and minutes: -12600 gives 12600, then 3 hours and 210
    // % 60 = 30 minutes, written -03:30.
    const long offset = std::labs(fields.tm_gmtoff);
    QString text = QString::asprintf(
        "\"%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld", fields.tm_year + 1900, fields.tm_mon + 1,
        fields.tm_mday, fields.tm_hour, fields.tm_min, fields.tm_sec,
        fields.tm_gmtoff < 0 ? '-' : '+', offset / 3600, offset / 60 % 60);
    // Some zones' early offsets are not whole minutes.
    if (offset % 60 != 0) {
        // An offset of -28378 seconds has 58 left over and ends as -07:52:58.
        text += QString::asprintf(":%02ld", offset % 60);
    }
    return text + u'"';
}

// to_chars writes the shortest digits that read back as the same double, with a point in every
// locale, as JSON needs. That takes at most 24 characters, so the buffer is large enough; no
// terminating zero is written, hence the explicit length.
QString jsonNumber(double value)
{
    char digits[32];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    return QString::fromLatin1(digits, result.ptr - digits);
}

// Writes the object by hand, so a new key must bring its own comma. jsonString and jsonLocalTime
// supply their own quotes, which lets a time without calendar fields appear as a bare null.
void writeJson(const CTideClock& clock, QTextStream& out)
{
    // The casts drop the fraction, and the level is computed from the cut y so that it agrees with
    // the printed waterline. Level is 0 at y 562 and 1 at y 187, growing as y falls: 374.9 is cut
    // to 374 and gives 188 / 375, about 0.501.
    const auto x = static_cast<int>(clock.m_dWaterX);
    const auto y = static_cast<int>(clock.m_dWaterY);
    out << "{\n"
        << "  \"place\": " << jsonString(QString::fromUtf8(UpperCasePlace(clock.m_strPlace)))
        << ",\n"
        << "  \"mode\": " << (clock.m_bUseNow ? "\"present\"" : "\"prediction\"") << ",\n"
        << "  \"reference\": " << jsonLocalTime(clock.m_timeHigh) << ",\n"
        << "  \"target\": " << jsonLocalTime(clock.m_timeTarget) << ",\n"
        << "  \"next_high\": " << jsonLocalTime(clock.m_timeNextHigh) << ",\n"
        << "  \"next_low\": " << jsonLocalTime(clock.m_timeNextLow) << ",\n"
        << "  \"rising\": " << (clock.m_bRising == 1 ? "true" : "false") << ",\n"
        << "  \"waterline\": {\"x\": " << x << ", \"y\": " << y << "},\n"
        << "  \"level\": " << jsonNumber((562.0 - y) / 375.0) << "\n"
        << "}\n";
}

} // namespace

// Stops at the first step that fails and returns its status. A settings file that cannot be read
// does not stop the printing and drawing modes.
int RunCommandLine(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    const Options options;
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromLatin1(kDescription));
    parser.addOptions({options.print, options.json, options.render, options.size, options.icon,
                       options.setHighTide, options.place, options.date, options.time, options.ampm,
                       options.help, options.version});
    // The parser takes the first argument for the program's name.
    if (!parser.parse(arguments.isEmpty() ? QStringList{QStringLiteral("ebbmark")} : arguments)) {
        return usageError(err, parser.errorText());
    }
    // Help and version are answered before readRequest, so they work without a mode option or
    // beside options that clash, and the settings are left alone.
    if (parser.isSet(options.help)) {
        out << parser.helpText();
        return kExitDone;
    }
    if (parser.isSet(options.version)) {
        // The release, as the package and the About box give it.
        out << "ebbmark " << EBBMARK_VERSION << '\n';
        return kExitDone;
    }
    Request request;
    if (const QString problem = readRequest(parser, options, &request); !problem.isEmpty()) {
        return usageError(err, problem);
    }

    CProfile profile(DefaultProfilePath());
    QString loadProblem;
    // Needed by storing as well: AcceptHighTide is given this same clock and profile.
    startAfresh(theTideClock, profile, &loadProblem);
    if (request.mode == Mode::SetHighTide) {
        // The store looks at the file again and names the same cause if it is still there.
        return setHighTide(request, profile, err);
    }
    if (!loadProblem.isEmpty()) {
        err << "ebbmark: cannot read the settings file " << profile.path() << ": " << loadProblem
            << "; the default reference is used\n";
    }
    // startAfresh has already predicted for the present moment; a given entry replaces that.
    // SetTimes(TRUE) comes after the three fields because it reads the entry from them, and a
    // refusal returns before anything reaches out.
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
    // Of the three modes left, only drawing reports a failure here, with the reason that
    // RenderTidePicture puts into error.
    if (request.mode == Mode::Print) {
        writeTexts(theTideClock, out);
    } else if (request.mode == Mode::Json) {
        writeJson(theTideClock, out);
    } else if (QString error;
               !RenderTidePicture(request.renderPath, request.size, request.icon, &error)) {
        err << "ebbmark: " << error << '\n';
        return kExitFailed;
    }
    return kExitDone;
}
