#include "app/cli/stationmodes.h"

#include "app/cli/commandline.h"
#include "app/cli/exitstatus.h"
#include "app/cli/jsontext.h"
#include "app/cli/tidedayschart.h"
#include "app/core/currentdays.h"
#include "app/core/levelwindow.h"
#include "app/core/quotedtext.h"
#include "app/core/stationkind.h"
#include "app/core/tidedays.h"
#include "app/core/tideevents.h"
#include "app/core/tideformat.h"
#include "app/core/unusablestation.h"
#include "display/tidechart.h"
#include "model/tideclock.h"
#include "model/tidecurve.h"
#include "model/tideformat.h"
#include "platform/regularfile.h"
#include "tides/astro.h"
#include "tides/coefficient.h"
#include "tides/harmonics.h"
#include "tides/stationsearch.h"
#include "tides/texts.h"
#include "tides/tideperiods.h"

#include <QCryptographicHash>
#include <QList>
#include <QSet>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <optional>
#include <vector>

namespace
{

// Limits the candidates printed for an ambiguous name; the rest are counted. With 14 matches, 10
// are listed and the last line says "and 4 more".
constexpr std::size_t kMatchesShown = 10;

QString fromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// "Boston, Boston Harbor, Massachusetts (harmonic, 0.0 km)"
QString candidateLine(const tides::StationInfo& station, tides::GeoPoint from, HeightUnits units)
{
    // The distance is measured from the first match, not from the user, so the first candidate
    // itself shows zero.
    const double distance = tides::distanceKm(from, {station.latitude, station.longitude});
    return fromUtf8(station.name) + QStringLiteral(" (") + StationKindText(station) +
           QStringLiteral(", ") + FormatDistance(distance, units) + u')';
}

// Says why a lookup found no one station, with the command line's advice; nothing when it
// found one.
std::optional<tides::StationInfo> chosen(const tides::StationLookup& lookup, const QString& name,
                                         HeightUnits units, QTextStream& err)
{
    using Outcome = tides::StationLookup::Outcome;
    if (lookup.outcome == Outcome::Found) {
        return lookup.station;
    }
    err << "ebbmark: " << UnusableStationText(lookup, name);
    if (lookup.outcome != Outcome::Ambiguous) {
        err << (lookup.outcome == Outcome::NotTide ? "; only tide stations are offered\n" : "\n");
        return std::nullopt;
    }
    err << "; give one name in full:\n";
    const tides::StationCatalogue candidates(lookup.matches);
    std::vector<std::size_t> order = candidates.search(name.toStdString());
    if (order.size() != lookup.matches.size()) {
        // The name found them as text, not as words: by name then.
        order = candidates.search({});
    }
    // The place typed first (see StationCatalogue::search), each with its distance from the
    // first listed.
    const tides::StationInfo& firstListed = candidates.at(order.front());
    const tides::GeoPoint first{firstListed.latitude, firstListed.longitude};
    for (std::size_t i = 0; i < order.size() && i < kMatchesShown; ++i) {
        err << "  " << candidateLine(candidates.at(order[i]), first, units) << '\n';
    }
    if (lookup.matches.size() > kMatchesShown) {
        err << "  and " << lookup.matches.size() - kMatchesShown << " more\n";
    }
    return std::nullopt;
}

// A station whose constants make no tide (none in the file, or all nil) has nothing to show.
bool hasTides(const tides::Station& station)
{
    // The window is four days around now, wide enough to hold several highs and lows of an
    // ordinary tide.
    const tides::Instant now = ToInstant(CTime::GetCurrentTime());
    const auto extremes = station.extremes(now - std::chrono::days{2}, now + std::chrono::days{2});
    const auto highs = std::count_if(extremes.begin(), extremes.end(),
                                     [](const tides::Extreme& extreme) { return extreme.high; });
    // Both kinds must occur: 4 highs among 8 extremes pass, while none at all, or highs alone,
    // fail. An empty list gives 0 highs and fails the first test.
    return highs > 0 && highs < static_cast<std::ptrdiff_t>(extremes.size());
}

struct Table {
    QString place;      // the station's full name, or the stored place
    QString shortPlace; // at most 23 characters, for a calendar's titles
    QString source;     // where the times and heights come from, in a sentence
    bool harmonics = false;
    std::optional<tides::StationInfo> station;
    std::vector<TideEvent> events;
    // Brest's coefficient of each high water, by its index in events (French stations).
    std::vector<std::optional<int>> coefficients;
    // A station's moonrises and moonsets, and its spring and neap tides.
    std::vector<tides::MoonEvent> moon;
    std::vector<tides::TidePeriodMark> periods;
    // --below or --above.
    std::optional<LevelWindowRequest> window;
    double windowLevelGiven = 0; // as the user gave it, in the table's units
    std::vector<LevelWindow> windows;
};

// What a table of a station shows beside the highs and lows.
void addStationAlmanac(Table& table, const tides::Station& station, CTime from, CTime to,
                       bool coefficientEverywhere)
{
    const tides::StationInfo& info = station.info();
    const bool coefficients = ShowsCoefficient(info, coefficientEverywhere);
    for (const TideEvent& event : table.events) {
        table.coefficients.push_back(
            coefficients && event.high
                ? std::optional<int>(tides::TideCoefficient(ToInstant(event.time)))
                : std::nullopt);
    }
    table.moon = tides::MoonEvents(info.latitude, info.longitude, ToInstant(from), ToInstant(to));
    table.periods = tides::TidePeriodMarks(station, ToInstant(from), ToInstant(to));
}

Table stationTable(const tides::Station& station, CTime from, CTime to)
{
    Table table;
    table.place = fromUtf8(station.info().name);
    table.shortPlace = fromUtf8(tides::placeOfStation(station.info().name));
    table.harmonics = true;
    table.station = station.info();
    const tides::StationInfo& info = station.info();
    table.source =
        QStringLiteral("Predicted by EBBMARK from the station's harmonic constants%1.")
            .arg(info.source.empty() ? QString()
                                     : QStringLiteral(" (source: %1)").arg(fromUtf8(info.source)));
    table.events = TideEvents(station, from, to);
    return table;
}

Table modelTable(const CTideClock& clock, CTime from, CTime to)
{
    Table table;
    table.place = QString::fromStdString(clock.m_strPlace);
    table.shortPlace = table.place;
    table.source = QStringLiteral("Predicted by EBBMARK from one observed high water (%1 %2), "
                                  "a high and a low every 6 hours 12 minutes 30 seconds; no "
                                  "heights.")
                       .arg(QString::fromStdString(FormatDate(clock.m_timeHigh)),
                            QString::fromStdString(FormatTimeOfDay(clock.m_timeHigh)));
    table.events = TideEvents(clock.m_timeHigh, from, to);
    return table;
}

// The zone times are shown in: a station's, else TZ's zone, else the system's.
QString zoneName()
{
    // An open StationSession puts its station's zone in force, and its name is found here first.
    if (const std::string station = CurrentCalendarZone().Name(); !station.empty()) {
        return fromUtf8(station);
    }
    QString zone = qEnvironmentVariable("TZ");
    // TZ may start with a colon before a zone's name: ":Europe/Paris" becomes "Europe/Paris".
    if (zone.startsWith(u':')) {
        zone.remove(0, 1);
    }
    return zone.isEmpty() ? QString::fromUtf8(QTimeZone::systemTimeZoneId()) : zone;
}

// "Sun 12-20-2026   3:22 AM": two-digit days and months keep the columns straight in every
// date order.
QString dayAndTime(CTime time)
{
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    std::tm fields{};
    if (!time.GetLocalTm(&fields)) {
        return {};
    }
    return QString::asprintf("%s %s  %8s", kDays[fields.tm_wday], FormatDate(time, true).c_str(),
                             FormatTimeOfDay(time).c_str());
}

// The local day a time falls on, to tell whether a window ends on another.
std::tuple<int, int, int> localDay(CTime time)
{
    std::tm fields{};
    time.GetLocalTm(&fields);
    return {fields.tm_year, fields.tm_mon, fields.tm_mday};
}

// Right-aligned after a blank, so the levels of a table stand under each other.
QString levelText(double level, HeightUnits units)
{
    // A text longer than eight characters is kept whole, so it can push a line out of its column
    // but is never cut.
    return FormatLevel(level, units).rightJustified(8);
}

// Boston, Boston Harbor, Massachusetts; times in America/New_York; feet above Mean Lower Low Water
// Sun 12-20-2026   3:22 AM  High  10.3 ft
void writeText(const Table& table, HeightUnits units, bool moon, QTextStream& out)
{
    out << ListedText(table.place) << "; times in " << EscapedText(zoneName()) << "; ";
    if (table.station) {
        out << HeightUnitsName(units) << " above " << EscapedText(fromUtf8(table.station->datum))
            << '\n';
    } else {
        out << "one-tide model, no heights\n";
    }
    std::vector<std::pair<CTime, QString>> lines;
    for (const TideEvent& event : table.events) {
        std::tm fields{};
        if (!event.time.GetLocalTm(&fields)) {
            continue;
        }
        QString line =
            dayAndTime(event.time) +
            (event.high ? QStringLiteral("  High")
                        : (event.level ? QStringLiteral("  Low ") : QStringLiteral("  Low")));
        if (event.level) {
            line += levelText(*event.level, units);
        }
        const auto index = static_cast<std::size_t>(&event - table.events.data());
        if (index < table.coefficients.size() && table.coefficients[index]) {
            line += QStringLiteral("  coefficient %1").arg(*table.coefficients[index]);
        }
        lines.push_back({event.time, line});
    }
    if (moon) {
        for (const tides::MoonEvent& event : table.moon) {
            const CTime time = NearestMinute(ToCTime(event.time));
            lines.push_back({time, dayAndTime(time) + QStringLiteral("  ") + MoonEventText(event)});
        }
        for (const tides::TidePeriodMark& mark : table.periods) {
            const CTime time = NearestMinute(ToCTime(mark.time));
            lines.push_back({time, dayAndTime(time) + QStringLiteral("  ") + TidePeriodText(mark)});
        }
    }
    std::stable_sort(lines.begin(), lines.end(),
                     [](const auto& one, const auto& other) { return one.first < other.first; });
    for (const auto& [time, line] : lines) {
        out << line << '\n';
    }
    if (table.window) {
        out << '\n'
            << LevelWindowHeading(*table.window, !table.station, units)
            << (table.windows.empty() ? QStringLiteral(": never\n") : QStringLiteral(":\n"));
        for (const LevelWindow& window : table.windows) {
            const bool sameDay = localDay(window.start) == localDay(window.end);
            out << dayAndTime(window.start) << " – "
                << (sameDay ? QString::fromStdString(FormatTimeOfDay(window.end)).rightJustified(8)
                            : dayAndTime(window.end))
                << "  " << DurationText(window.minutes()) << '\n';
        }
    }
}

// Takes and returns metres, rounded to three decimals: 3.14159 becomes 3141.59, then 3142, then
// 3.142. This keeps meaningless digits out of the JSON.
double millimetres(double metres)
{
    return std::round(metres * 1000) / 1000;
}

void writeJson(const Table& table, HeightUnits units, QTextStream& out)
{
    out << "{\n"
        << "  \"place\": " << JsonString(table.place) << ",\n"
        << "  \"source\": " << (table.harmonics ? "\"harmonics\"" : "\"reference\"") << ",\n"
        << "  \"units\": " << JsonString(HeightUnitsName(units)) << ",\n"
        << "  \"datum\": "
        << (table.station ? JsonString(fromUtf8(table.station->datum)) : QStringLiteral("null"))
        << ",\n"
        << "  \"events\": [";
    const char* separator = "\n";
    for (const TideEvent& event : table.events) {
        out << separator << "    {\"time\": " << JsonLocalTime(event.time)
            << ", \"type\": " << (event.high ? "\"high\"" : "\"low\"") << ", \"level\": "
            << (event.level ? JsonNumber(millimetres(*event.level)) : QStringLiteral("null"));
        const auto index = static_cast<std::size_t>(&event - table.events.data());
        if (index < table.coefficients.size() && table.coefficients[index]) {
            out << ", \"coefficient\": " << *table.coefficients[index];
        }
        out << '}';
        separator = ",\n";
    }
    out << (table.events.empty() ? "]" : "\n  ]");
    if (table.station) {
        out << ",\n  \"moon\": [";
        separator = "\n";
        for (const tides::MoonEvent& event : table.moon) {
            out << separator
                << "    {\"time\": " << JsonLocalTime(NearestMinute(ToCTime(event.time)))
                << ", \"type\": " << (event.rise ? "\"moonrise\"" : "\"moonset\"") << ", \"lit\": "
                << JsonNumber(std::round(tides::MoonIlluminatedFraction(event.time) * 100) / 100)
                << '}';
            separator = ",\n";
        }
        out << (table.moon.empty() ? "]" : "\n  ]") << ",\n  \"tides\": [";
        separator = "\n";
        for (const tides::TidePeriodMark& mark : table.periods) {
            out << separator
                << "    {\"time\": " << JsonLocalTime(NearestMinute(ToCTime(mark.time)))
                << ", \"type\": "
                << (mark.period == tides::TidePeriod::Spring ? "\"spring\"" : "\"neap\"")
                << ", \"age_hours\": "
                << std::llround(static_cast<double>((mark.time - mark.phase).count()) / 3600.0)
                << '}';
            separator = ",\n";
        }
        out << (table.periods.empty() ? "]" : "\n  ]");
    }
    if (table.window) {
        out << ",\n  \"level\": {\"value\": " << JsonNumber(table.windowLevelGiven)
            << ", \"units\": "
            << (table.station ? JsonString(HeightUnitsName(units)) : QStringLiteral("\"percent\""))
            << ", \"relation\": "
            << (table.window->side == tides::LevelSide::Below ? "\"below\"" : "\"above\"")
            << ", \"daylight\": "
            << (table.window->daylight != DaylightRule::Any ? "true" : "false")
            << (table.window->daylight == DaylightRule::CivilTwilight ? ", \"twilight\": true" : "")
            << "},\n  \"windows\": [";
        separator = "\n";
        for (const LevelWindow& window : table.windows) {
            out << separator << "    {\"start\": " << JsonLocalTime(window.start)
                << ", \"end\": " << JsonLocalTime(window.end)
                << ", \"minutes\": " << window.minutes() << '}';
            separator = ",\n";
        }
        out << (table.windows.empty() ? "]" : "\n  ]");
    }
    out << "\n}\n";
}

// A TEXT value: backslash, semicolon, comma and line breaks escaped.
QString calendarText(const QString& text)
{
    // A single pass over the text, so the backslashes added here are not escaped again. "Boston,
    // Harbor" becomes "Boston\, Harbor". Carriage returns are dropped, which turns a CRLF into one
    // "\n".
    QString escaped;
    for (const QChar c : text) {
        if (c == u'\\' || c == u';' || c == u',') {
            escaped += u'\\';
            escaped += c;
        } else if (c == u'\n') {
            escaped += QStringLiteral("\\n");
        } else if (c != u'\r') {
            escaped += c;
        }
    }
    return escaped;
}

// Lines of at most 75 octets, continued after CRLF and a blank, never inside a character.
QByteArray calendarLine(const QString& line)
{
    // The limit counts octets, so the folding works on the UTF-8 bytes and not on QChars. The text
    // must be escaped by then, because the line breaks added here have to stay real ones.
    const QByteArray utf8 = line.toUtf8();
    QByteArray folded;
    qsizetype width = 0;
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        // In UTF-8 the second and later bytes of a character have the form 10xxxxxx, which this
        // mask tells apart from a first byte.
        const bool startsCharacter = (static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80;
        if (startsCharacter) {
            qsizetype length = 1;
            while (i + length < utf8.size() &&
                   (static_cast<unsigned char>(utf8[i + length]) & 0xC0) == 0x80) {
                ++length;
            }
            // The whole character is measured before its first byte is written. At width 74 a
            // two-byte character would reach 76, so the line breaks before it; a one-byte
            // character still fits.
            if (width + length > 75) {
                folded += "\r\n ";
                // The blank that starts a continued line counts towards its 75 octets.
                width = 1;
            }
        }
        folded += utf8[i];
        ++width;
    }
    return folded + "\r\n";
}

// UTC with a final Z spares the calendar file a description of the station's zone. 3:22 AM in New
// York on 20 December 2026 becomes 20261220T082200Z.
QString utcStamp(CTime time)
{
    const std::time_t seconds = static_cast<std::time_t>(time.GetTime());
    std::tm fields{};
    gmtime_r(&seconds, &fields);
    return QString::asprintf("%04d%02d%02dT%02d%02d%02dZ", fields.tm_year + 1900, fields.tm_mon + 1,
                             fields.tm_mday, fields.tm_hour, fields.tm_min, fields.tm_sec);
}

// The same place gives the same key in the events' UIDs, so a calendar that imports the file
// again updates its events instead of doubling them.
QByteArray calendarPlaceKey(const QString& place)
{
    return QCryptographicHash::hash(place.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
}

// A calendar's first lines, for a table of `product` ("Tide table") named `name`.
QByteArray calendarStart(const QString& product, const QString& name)
{
    QByteArray text = calendarLine(QStringLiteral("BEGIN:VCALENDAR"));
    text += calendarLine(QStringLiteral("VERSION:2.0"));
    text += calendarLine(QStringLiteral("PRODID:-//EBBMARK//") + product + QStringLiteral("//EN"));
    text += calendarLine(QStringLiteral("CALSCALE:GREGORIAN"));
    text += calendarLine(QStringLiteral("X-WR-CALNAME:") + calendarText(name));
    return text;
}

// The event's description: kind, height above the datum, and where it comes from.
QString calendarDescription(const Table& table, const TideEvent& event, HeightUnits units)
{
    QString text =
        (event.high ? QStringLiteral("High water at ") : QStringLiteral("Low water at ")) +
        table.place;
    if (event.level) {
        const std::string& datum = table.station ? table.station->datum : std::string();
        text += QStringLiteral(", ") + FormatLevel(*event.level, units) +
                QStringLiteral(" above ") +
                (datum.empty() ? QStringLiteral("the station's chart datum")
                               : QStringLiteral("the datum (%1)").arg(fromUtf8(datum)));
    }
    return text + QStringLiteral(".\n") + table.source;
}

// Days, hours, minutes, seconds: one minute.
constexpr CTimeSpan kCalendarEventLength(0, 0, 1, 0);

// One VEVENT's own lines: a high or low water, or a level window.
struct CalendarEntry {
    QString start; // UTC stamps
    QString end;
    QString uid; // the whole UID line
    QString summary;
    QString description;
};

QByteArray calendar(const Table& table, HeightUnits units, std::optional<int> alarmMinutes)
{
    const QByteArray placeKey = calendarPlaceKey(table.place);
    const QString stamp = utcStamp(CTime::GetCurrentTime());
    QByteArray text =
        calendarStart(QStringLiteral("Tide table"), QStringLiteral("Tides at ") + table.shortPlace);
    std::vector<CalendarEntry> entries;
    if (table.window) {
        const QString heading = LevelWindowHeading(*table.window, !table.station, units);
        for (const LevelWindow& window : table.windows) {
            const QString start = utcStamp(window.start);
            entries.push_back(
                {start, utcStamp(window.end),
                 QStringLiteral("UID:%1-%2-%3@ebbmark")
                     .arg(start,
                          table.window->side == tides::LevelSide::Below ? u"below" : u"above",
                          QString::fromLatin1(placeKey)),
                 heading + QStringLiteral(", ") + table.shortPlace,
                 QStringLiteral("%1 at %2 for %3.\n%4")
                     .arg(heading, table.place, DurationText(window.minutes()), table.source)});
        }
    } else {
        for (const TideEvent& event : table.events) {
            const QString start = utcStamp(event.time);
            QString summary =
                event.high ? QStringLiteral("High water") : QStringLiteral("Low water");
            if (event.level) {
                summary += u' ' + FormatLevel(*event.level, units);
            }
            summary += QStringLiteral(", ") + table.shortPlace;
            // A high or low water is a moment: one minute, because calendars stretch an event
            // without an end, and khal even one that ends where it starts, to an hour.
            entries.push_back(
                {start, utcStamp(event.time + kCalendarEventLength),
                 QStringLiteral("UID:%1-%2-%3@ebbmark")
                     .arg(start, event.high ? u"high" : u"low", QString::fromLatin1(placeKey)),
                 summary, calendarDescription(table, event, units)});
        }
    }
    for (const CalendarEntry& entry : entries) {
        text += calendarLine(QStringLiteral("BEGIN:VEVENT"));
        text += calendarLine(entry.uid);
        text += calendarLine(QStringLiteral("DTSTAMP:") + stamp);
        text += calendarLine(QStringLiteral("DTSTART:") + entry.start);
        text += calendarLine(QStringLiteral("DTEND:") + entry.end);
        text += calendarLine(QStringLiteral("SUMMARY:") + calendarText(entry.summary));
        text += calendarLine(QStringLiteral("DESCRIPTION:") + calendarText(entry.description));
        text += calendarLine(QStringLiteral("LOCATION:") + calendarText(table.place));
        if (table.station) {
            text += calendarLine(QStringLiteral("GEO:%1;%2")
                                     .arg(JsonNumber(table.station->latitude),
                                          JsonNumber(table.station->longitude)));
        }
        text += calendarLine(QStringLiteral("TRANSP:TRANSPARENT"));
        if (alarmMinutes) {
            text += calendarLine(QStringLiteral("BEGIN:VALARM"));
            text += calendarLine(QStringLiteral("ACTION:DISPLAY"));
            text += calendarLine(QStringLiteral("DESCRIPTION:") + calendarText(entry.summary));
            text += calendarLine(QStringLiteral("TRIGGER:-PT%1M").arg(*alarmMinutes));
            text += calendarLine(QStringLiteral("END:VALARM"));
        }
        text += calendarLine(QStringLiteral("END:VEVENT"));
    }
    text += calendarLine(QStringLiteral("END:VCALENDAR"));
    return text;
}

// Reports a failure itself, so the caller has just the exit status left to choose.
bool writeFile(const QString& path, const QByteArray& content, QTextStream& err)
{
    if (QString problem; !ReplaceRegularFile(path, content, &problem)) {
        err << "ebbmark: cannot write " << EscapedText(path) << ": " << problem << '\n';
        return false;
    }
    return true;
}

// --below or --above in the table's terms: metres above the datum, or a share of the range.
std::optional<LevelWindowRequest> windowRequest(const TideTableRequest& request, bool station,
                                                QTextStream& err)
{
    LevelWindowRequest window;
    window.side = request.windowSide;
    window.daylight = request.daylight;
    const double given = *request.windowLevel;
    if (station) {
        window.level = LevelInMetres(given, request.units);
        return window;
    }
    if (request.daylight != DaylightRule::Any) {
        err << "ebbmark: --daylight and --twilight need a station: the one-tide model has no "
               "place, so no sunrise\n";
        return std::nullopt;
    }
    if (given < 0 || given > 100) {
        err << "ebbmark: without a station the level is a percentage of the range, 0 to 100, "
               "not "
            << JsonNumber(given) << '\n';
        return std::nullopt;
    }
    window.level = given / 100;
    return window;
}

// RFC 4180, CR LF line ends, as the tide window's table.
QString windowsCsv(const std::vector<LevelWindow>& windows)
{
    QString csv = QStringLiteral("Start,End,Minutes\r\n");
    for (const LevelWindow& window : windows) {
        csv += JsonLocalTime(window.start).remove(u'"') + u',' +
               JsonLocalTime(window.end).remove(u'"') + u',' + QString::number(window.minutes()) +
               QStringLiteral("\r\n");
    }
    return csv;
}

} // namespace

// `station` has been moved from once m_source exists, so everything after reads m_source. m_zone
// needs m_source and m_zoneScope needs m_zone, and members are initialized in the order the class
// declares them, so that order matters. The clock is borrowed and must outlive the session.
StationSession::StationSession(tides::Station station, CTideClock& clock)
    : m_source(std::move(station)), m_clock(&clock), m_zone(m_source.station().info().timeZone),
      m_zoneScope(std::in_place, m_zone)
{
    clock.m_strPlace = tides::placeOfStation(m_source.station().info().name);
    // The clock now points at a member of this object, so the session must stay at its address
    // until leave() clears the pointer.
    clock.m_pSource = &m_source;
}

StationSession::~StationSession()
{
    // Detaches the clock before m_source is destroyed; otherwise it would keep a dangling pointer.
    leave();
}

void StationSession::leave()
{
    // LatestHighEntry() leaves early and the destructor calls this again. The flag makes the
    // second call do nothing, so it cannot clear a source the clock has been given since.
    if (m_left) {
        return;
    }
    m_left = true;
    // The clock's place name is not put back; it stays the station's after the session.
    m_clock->m_pSource = nullptr;
    m_zoneScope.reset();
}

std::unique_ptr<tides::Catalogue> OpenCatalogue(const QString& harmonicsPath)
{
    if (harmonicsPath.isEmpty()) {
        return std::make_unique<tides::Catalogue>();
    }
    return std::make_unique<tides::Catalogue>(
        std::vector<std::string>{harmonicsPath.toStdString()});
}

void ReportUnusableFiles(const tides::Catalogue& catalogue, QTextStream& err)
{
    static QSet<QString> reported;
    for (const std::string& problem : catalogue.problems()) {
        const QString text = fromUtf8(tides::shownText(problem));
        if (!reported.contains(text)) {
            reported.insert(text);
            err << "ebbmark: " << text << '\n';
        }
    }
}

std::optional<tides::Station> OpenStation(const QString& harmonicsPath, const QString& name,
                                          HeightUnits units, QTextStream& err)
{
    try {
        const std::unique_ptr<tides::Catalogue> catalogue = OpenCatalogue(harmonicsPath);
        const tides::StationLookup lookup = catalogue->find(name.toStdString());
        ReportUnusableFiles(*catalogue, err);
        if (catalogue->allUnusable()) {
            return std::nullopt;
        }
        const std::optional<tides::StationInfo> info = chosen(lookup, name, units, err);
        if (!info) {
            return std::nullopt;
        }
        tides::Station station = catalogue->station(*info);
        if (!hasTides(station)) {
            err << "ebbmark: " << QuotedText(name) << " has no highs and lows to predict from\n";
            return std::nullopt;
        }
        return station;
    } catch (const tides::HarmonicsError& error) {
        err << "ebbmark: " << error.what() << '\n';
        return std::nullopt;
    }
}

std::unique_ptr<StationSession> StationSession::Open(const QString& harmonicsPath,
                                                     const QString& name, HeightUnits units,
                                                     CTideClock& clock, QTextStream& err)
{
    std::optional<tides::Station> station = OpenStation(harmonicsPath, name, units, err);
    if (!station) {
        return nullptr;
    }
    // Times in a zone the system does not know are shown in UTC: say so.
    const std::string zone = station->info().timeZone;
    if (!tides::isKnownTimeZone(zone)) {
        err << "ebbmark: " << fromUtf8(station->info().name)
            << " gives a time zone the system does not know, " << QuotedText(fromUtf8(zone))
            << "; its times are shown in UTC\n";
    }
    return std::unique_ptr<StationSession>(new StationSession(std::move(*station), clock));
}

HighTideEntry StationSession::LatestHighEntry()
{
    // The high as the station's table shows it, to the minute; in the half minute after it
    // that minute is still to come, and a reference must lie in the past: the minute before.
    CTime high = NearestMinute(m_clock->m_timeHigh);
    if (high > m_clock->m_timeTarget) {
        high = high + CTimeSpan(0, 0, -1, 0);
    }
    leave();
    std::tm fields{};
    HighTideEntry entry;
    entry.place = tides::placeOfStation(station().info().name);
    if (high.GetLocalTm(&fields)) {
        const int hour = fields.tm_hour % 12 == 0 ? 12 : fields.tm_hour % 12;
        entry.date = QString::asprintf("%d/%d/%04d", fields.tm_mon + 1, fields.tm_mday,
                                       fields.tm_year + 1900)
                         .toStdString();
        entry.time = QString::asprintf("%d:%02d", hour, fields.tm_min).toStdString();
        entry.amPm = fields.tm_hour >= 12 ? 1 : 0;
    }
    return entry;
}

namespace
{

// The obvious station first, as searches order them: a whole name or place that is the text
// typed, then places that start with it, then the others, each in name order.
std::vector<tides::StationInfo> PlaceFirst(std::vector<tides::StationInfo> stations,
                                           const QString& text)
{
    std::stable_sort(
        stations.begin(), stations.end(),
        [query = text.toStdString()](const tides::StationInfo& a, const tides::StationInfo& b) {
            return tides::placeMatch(a, query) < tides::placeMatch(b, query);
        });
    return stations;
}

// A listing of the stations `find` finds by text, the obvious first: a JSON array of the
// objects `writeJson` writes, or the lines `writeLine` writes; when text finds none, `none` on
// standard error.
template <typename Find, typename WriteJson, typename WriteLine>
int ListFound(const QString& harmonicsPath, const QString& text, bool json, QTextStream& out,
              QTextStream& err, const Find& find, const WriteJson& writeJson,
              const WriteLine& writeLine, const QString& none)
{
    const std::unique_ptr<tides::Catalogue> catalogue = OpenCatalogue(harmonicsPath);
    const std::vector<tides::StationInfo> stations =
        PlaceFirst(find(*catalogue, text.toStdString()), text);
    ReportUnusableFiles(*catalogue, err);
    if (catalogue->allUnusable()) {
        return kExitStation;
    }
    if (json) {
        out << '[';
    }
    const char* separator = "\n";
    for (const tides::StationInfo& station : stations) {
        const QString file = fromUtf8(tides::shownText(station.file));
        if (json) {
            out << separator << "  ";
            writeJson(station, file);
            separator = ",\n";
        } else {
            writeLine(station, file);
            out << '\n';
        }
    }
    if (json) {
        out << (stations.empty() ? "]\n" : "\n]\n");
    }
    if (stations.empty() && !text.isEmpty()) {
        err << "ebbmark: " << none << '\n';
    }
    return kExitDone;
}

} // namespace

int ListStations(const QString& harmonicsPath, const QString& text, bool json, QTextStream& out,
                 QTextStream& err)
{
    return ListFound(
        harmonicsPath, text, json, out, err,
        [](const tides::Catalogue& catalogue, const std::string& words) {
            return catalogue.stations(words);
        },
        [&out](const tides::StationInfo& station, const QString& file) {
            const char* kind = station.reference ? "reference" : "subordinate";
            out << "{\"name\": " << JsonString(fromUtf8(station.name))
                << ", \"latitude\": " << JsonNumber(station.latitude)
                << ", \"longitude\": " << JsonNumber(station.longitude) << ", \"type\": \"" << kind
                << "\", \"time_zone\": " << JsonString(fromUtf8(station.timeZone))
                << ", \"source\": " << JsonString(file)
                << ", \"licence\": " << JsonString(fromUtf8(tides::licenceOf(station)))
                << ", \"provider\": " << JsonString(fromUtf8(tides::provenanceOf(station).provider))
                << ", \"station_id\": " << JsonString(fromUtf8(station.stationId))
                << ", \"data\": " << JsonString(StationDataKind(station))
                << ", \"data_note\": " << JsonString(StationDataText(station))
                << ", \"aliases\": [";
            for (std::size_t i = 0; i < station.aliases.size(); ++i) {
                out << (i > 0 ? ", " : "") << JsonString(fromUtf8(station.aliases[i]));
            }
            out << "]}";
        },
        [&out](const tides::StationInfo& station, const QString& file) {
            const char* kind = station.reference ? "reference" : "subordinate";
            out << ListedText(fromUtf8(station.name)) << '\t' << JsonNumber(station.latitude)
                << '\t' << JsonNumber(station.longitude) << '\t' << kind << '\t' << ListedText(file)
                << '\t' << ListedText(fromUtf8(tides::licenceOf(station)));
        },
        UnusableStationText(tides::StationLookup{}, text));
}

int ListNearestStations(const QString& harmonicsPath, tides::GeoPoint place, int count, bool json,
                        HeightUnits units, QTextStream& out, QTextStream& err)
{
    const std::unique_ptr<tides::Catalogue> files = OpenCatalogue(harmonicsPath);
    const std::vector<tides::StationInfo> nearest =
        files->nearest(place, static_cast<std::size_t>(count));
    ReportUnusableFiles(*files, err);
    if (files->allUnusable()) {
        return kExitStation;
    }
    if (json) {
        out << '[';
    }
    const char* separator = "\n";
    for (const tides::StationInfo& station : nearest) {
        const double distance = tides::distanceKm(place, {station.latitude, station.longitude});
        if (json) {
            out << separator << "  {\"name\": " << JsonString(fromUtf8(station.name))
                << ", \"distance_km\": " << JsonNumber(std::round(distance * 1000) / 1000)
                << ", \"type\": \"" << (station.reference ? "reference" : "subordinate")
                << "\", \"reference\": "
                << (station.reference ? QStringLiteral("null")
                                      : JsonString(fromUtf8(station.referenceName)))
                << ", \"latitude\": " << JsonNumber(station.latitude)
                << ", \"longitude\": " << JsonNumber(station.longitude)
                << ", \"time_zone\": " << JsonString(fromUtf8(station.timeZone)) << '}';
            separator = ",\n";
        } else {
            out << ListedText(fromUtf8(station.name)) << '\t' << FormatDistance(distance, units)
                << '\t' << ListedText(StationKindText(station)) << '\n';
        }
    }
    if (json) {
        out << (nearest.empty() ? "]\n" : "\n]\n");
    }
    return kExitDone;
}

int WriteTideTable(const CTideClock& clock, const tides::Station* station,
                   const TideTableRequest& request, QTextStream& out, QTextStream& err)
{
    // The times of the clock's zone, a followed station's.
    const CalendarZoneScope zone(clock.Zone());
    const CTime from = clock.m_timeTarget;
    const CTime to = from + CTimeSpan(request.days, 0, 0, 0);
    if (station && !station->covers(ToInstant(from), ToInstant(to))) {
        err << "ebbmark: " << fromUtf8(station->yearsCovered()) << '\n';
        return kExitStation;
    }
    Table table = station ? stationTable(*station, from, to) : modelTable(clock, from, to);
    if (station) {
        addStationAlmanac(table, *station, from, to, request.coefficientEverywhere);
    }
    if (request.windowLevel) {
        std::optional<LevelWindowRequest> window = windowRequest(request, station != nullptr, err);
        if (!window) {
            return kExitUsage;
        }
        table.window = window;
        table.windowLevelGiven = *request.windowLevel;
        table.windows = ComputeLevelWindows(station, clock.m_timeHigh, *window, from, to);
    }
    if (request.csv) {
        out << windowsCsv(table.windows);
        return kExitDone;
    }
    if (!request.calendarPath.isEmpty()) {
        return writeFile(request.calendarPath, calendar(table, request.units, request.alarmMinutes),
                         err)
                   ? kExitDone
                   : kExitFailed;
    }
    if (request.json) {
        writeJson(table, request.units, out);
    } else {
        writeText(table, request.units, request.moon, out);
    }
    return kExitDone;
}

// Current stations: listed apart from tide stations, predicted with --table, --ical and --plot.
namespace
{

// "harmonic current", "hydraulic current, offsets from REFERENCE", "rotary current component"
QString currentKindText(const tides::StationInfo& station)
{
    QString kind = tides::namesRotaryComponent(station.name)
                       ? QStringLiteral("rotary current component")
                   : station.units == "knots^2" ? QStringLiteral("hydraulic current")
                                                : QStringLiteral("current");
    return kind + QStringLiteral(", ") + StationKindText(station);
}

QString depthText(const tides::StationInfo& station)
{
    const std::optional<double> feet = tides::depthOfCurrent(station.name);
    return feet ? QStringLiteral("depth %1 ft").arg(*feet) : QString();
}

QString jsonDepth(const tides::StationInfo& station)
{
    const std::optional<double> feet = tides::depthOfCurrent(station.name);
    return feet ? JsonNumber(*feet) : QStringLiteral("null");
}

const char* jsonEventType(tides::CurrentEventType type)
{
    using Type = tides::CurrentEventType;
    switch (type) {
    case Type::SlackBeforeFlood:
    case Type::SlackBeforeEbb:
        return "slack";
    case Type::MaxFlood:
        return "max_flood";
    case Type::MaxEbb:
        return "max_ebb";
    case Type::MinFlood:
        return "min_flood";
    case Type::MinEbb:
        return "min_ebb";
    }
    return "";
}

struct CurrentEventRow {
    CTime time; // to the minute, as tide tables give them
    tides::CurrentEvent event;
};

std::vector<CurrentEventRow> currentRows(const tides::CurrentStation& station, CTime from, CTime to)
{
    std::vector<CurrentEventRow> rows;
    for (const tides::CurrentEvent& event : station.events(ToInstant(from), ToInstant(to))) {
        rows.push_back({NearestMinute(ToCTime(event.time)), event});
    }
    return rows;
}

// The first line of the text table: the station, the zone, the units and the axis.
QString currentHeading(const tides::CurrentStation& station)
{
    QString heading = ListedText(fromUtf8(station.info().name)) + QStringLiteral("; times in ") +
                      EscapedText(zoneName()) + QStringLiteral("; knots");
    if (station.rotaryComponent()) {
        return heading + QStringLiteral(", one component of a rotary current, along its axis");
    }
    if (station.floodDirection() || station.ebbDirection()) {
        heading += QStringLiteral(", flood %1, ebb %2 true")
                       .arg(station.floodDirection() ? DirectionText(station.floodDirection())
                                                     : QStringLiteral("not given"),
                            station.ebbDirection() ? DirectionText(station.ebbDirection())
                                                   : QStringLiteral("not given"));
    }
    if (station.hydraulic()) {
        heading += QStringLiteral("; a hydraulic current");
    }
    return heading;
}

void writeCurrentText(const tides::CurrentStation& station,
                      const std::vector<CurrentEventRow>& rows, QTextStream& out)
{
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    out << currentHeading(station) << '\n';
    for (const CurrentEventRow& row : rows) {
        std::tm fields{};
        if (!row.time.GetLocalTm(&fields)) {
            continue;
        }
        QString line =
            QString::asprintf("%s %s  %8s  %-19s %6s kn", kDays[fields.tm_wday],
                              FormatDate(row.time, true).c_str(), FormatTimeOfDay(row.time).c_str(),
                              CurrentEventName(row.event.type).toUtf8().constData(),
                              KnotsText(row.event.knots).toUtf8().constData());
        if (row.event.direction) {
            line += QStringLiteral("  ") + DirectionText(row.event.direction);
        }
        out << line << '\n';
    }
}

void writeCurrentJson(const tides::CurrentStation& station,
                      const std::vector<CurrentEventRow>& rows, QTextStream& out)
{
    const tides::StationInfo& info = station.info();
    const auto direction = [](std::optional<int> degrees) {
        return degrees ? QString::number(*degrees) : QStringLiteral("null");
    };
    out << "{\n"
        << "  \"kind\": \"current\",\n"
        << "  \"place\": " << JsonString(fromUtf8(info.name)) << ",\n"
        << "  \"type\": \"" << (info.reference ? "reference" : "subordinate") << "\",\n"
        << "  \"units\": \"knots\",\n"
        << "  \"depth_ft\": " << jsonDepth(info) << ",\n"
        << "  \"hydraulic\": " << (station.hydraulic() ? "true" : "false") << ",\n"
        << "  \"rotary_component\": " << (station.rotaryComponent() ? "true" : "false") << ",\n"
        << "  \"flood_direction\": " << direction(station.floodDirection()) << ",\n"
        << "  \"ebb_direction\": " << direction(station.ebbDirection()) << ",\n"
        << "  \"events\": [";
    const char* separator = "\n";
    for (const CurrentEventRow& row : rows) {
        const double knots = std::round(row.event.knots * 100) / 100;
        out << separator << "    {\"time\": " << JsonLocalTime(row.time) << ", \"type\": \""
            << jsonEventType(row.event.type)
            << "\", \"speed_knots\": " << JsonNumber(knots == 0 ? 0.0 : knots)
            << ", \"direction\": " << direction(row.event.direction) << '}';
        separator = ",\n";
    }
    out << (rows.empty() ? "]\n" : "\n  ]\n") << "}\n";
}

// As the tide window's table: whole days, a header line, CR LF line ends; only the event's
// name holds a comma, so it alone is quoted.
void writeCurrentCsv(const CurrentDays& days, QTextStream& out)
{
    out << CurrentTableHeader().join(u',') << "\r\n";
    for (const TideTableRow& row : CurrentTableRows(days)) {
        out << row.day << ',' << row.time << ",\"" << row.kind << "\"," << row.height << "\r\n";
    }
}

QByteArray currentCalendar(const tides::CurrentStation& station,
                           const std::vector<CurrentEventRow>& rows,
                           std::optional<int> alarmMinutes)
{
    const tides::StationInfo& info = station.info();
    const QString place = fromUtf8(info.name);
    const QString shortPlace = fromUtf8(tides::placeOfStation(info.name));
    const QByteArray placeKey = calendarPlaceKey(place);
    const QString stamp = utcStamp(CTime::GetCurrentTime());
    QByteArray text =
        calendarStart(QStringLiteral("Current table"), QStringLiteral("Currents at ") + shortPlace);
    for (const CurrentEventRow& row : rows) {
        const QString start = utcStamp(row.time);
        const QString kind = CurrentEventName(row.event.type);
        QString summary = kind;
        if (!tides::isSlack(row.event.type)) {
            summary += u' ' + CurrentSpeedText(row.event);
        }
        summary += QStringLiteral(", ") + shortPlace;
        text += calendarLine(QStringLiteral("BEGIN:VEVENT"));
        text += calendarLine(QStringLiteral("UID:%1-%2-%3@ebbmark")
                                 .arg(start, QString::fromLatin1(jsonEventType(row.event.type)),
                                      QString::fromLatin1(placeKey)));
        text += calendarLine(QStringLiteral("DTSTAMP:") + stamp);
        text += calendarLine(QStringLiteral("DTSTART:") + start);
        text += calendarLine(QStringLiteral("DTEND:") + utcStamp(row.time + kCalendarEventLength));
        text += calendarLine(QStringLiteral("SUMMARY:") + calendarText(summary));
        text += calendarLine(
            QStringLiteral("DESCRIPTION:") +
            calendarText(kind + QStringLiteral(" at ") + place + QStringLiteral(", ") +
                         CurrentSpeedText(row.event) +
                         QStringLiteral(".\nPredicted by EBBMARK from the station's harmonic "
                                        "constants.")));
        text += calendarLine(QStringLiteral("LOCATION:") + calendarText(place));
        text += calendarLine(
            QStringLiteral("GEO:%1;%2").arg(JsonNumber(info.latitude), JsonNumber(info.longitude)));
        text += calendarLine(QStringLiteral("TRANSP:TRANSPARENT"));
        if (alarmMinutes) {
            text += calendarLine(QStringLiteral("BEGIN:VALARM"));
            text += calendarLine(QStringLiteral("ACTION:DISPLAY"));
            text += calendarLine(QStringLiteral("DESCRIPTION:") + calendarText(summary));
            text += calendarLine(QStringLiteral("TRIGGER:-PT%1M").arg(*alarmMinutes));
            text += calendarLine(QStringLiteral("END:VALARM"));
        }
        text += calendarLine(QStringLiteral("END:VEVENT"));
    }
    text += calendarLine(QStringLiteral("END:VCALENDAR"));
    return text;
}

} // namespace

int ListCurrentStations(const QString& harmonicsPath, const QString& text, bool json,
                        QTextStream& out, QTextStream& err)
{
    return ListFound(
        harmonicsPath, text, json, out, err,
        [](const tides::Catalogue& catalogue, const std::string& words) {
            return catalogue.currents(words);
        },
        [&out](const tides::StationInfo& station, const QString& file) {
            out << "{\"name\": " << JsonString(fromUtf8(station.name))
                << ", \"latitude\": " << JsonNumber(station.latitude)
                << ", \"longitude\": " << JsonNumber(station.longitude) << ", \"type\": \""
                << (station.reference ? "reference" : "subordinate")
                << "\", \"kind\": " << JsonString(currentKindText(station))
                << ", \"depth_ft\": " << jsonDepth(station)
                << ", \"time_zone\": " << JsonString(fromUtf8(station.timeZone))
                << ", \"source\": " << JsonString(file)
                << ", \"licence\": " << JsonString(fromUtf8(tides::licenceOf(station))) << '}';
        },
        [&out](const tides::StationInfo& station, const QString& file) {
            out << ListedText(fromUtf8(station.name)) << '\t' << JsonNumber(station.latitude)
                << '\t' << JsonNumber(station.longitude) << '\t'
                << ListedText(currentKindText(station)) << '\t' << depthText(station) << '\t'
                << ListedText(file) << '\t' << ListedText(fromUtf8(tides::licenceOf(station)));
        },
        QStringLiteral("no current station matches ") + QuotedText(text));
}

int ListNearestCurrents(const QString& harmonicsPath, tides::GeoPoint place, int count, bool json,
                        HeightUnits units, QTextStream& out, QTextStream& err)
{
    const std::unique_ptr<tides::Catalogue> files = OpenCatalogue(harmonicsPath);
    std::vector<tides::StationInfo> stations = files->currents();
    ReportUnusableFiles(*files, err);
    if (files->allUnusable()) {
        return kExitStation;
    }
    const tides::StationCatalogue catalogue(std::move(stations));
    // The currents are few: every one nearest first, as the list orders them, then cut off.
    std::vector<std::size_t> nearest = catalogue.search({}, place);
    nearest.resize(std::min(nearest.size(), static_cast<std::size_t>(count)));
    if (json) {
        out << '[';
    }
    const char* separator = "\n";
    for (const std::size_t index : nearest) {
        const tides::StationInfo& station = catalogue.at(index);
        const double distance = tides::distanceKm(place, {station.latitude, station.longitude});
        if (json) {
            out << separator << "  {\"name\": " << JsonString(fromUtf8(station.name))
                << ", \"distance_km\": " << JsonNumber(std::round(distance * 1000) / 1000)
                << ", \"type\": \"" << (station.reference ? "reference" : "subordinate")
                << "\", \"kind\": " << JsonString(currentKindText(station))
                << ", \"depth_ft\": " << jsonDepth(station)
                << ", \"latitude\": " << JsonNumber(station.latitude)
                << ", \"longitude\": " << JsonNumber(station.longitude)
                << ", \"time_zone\": " << JsonString(fromUtf8(station.timeZone)) << '}';
            separator = ",\n";
        } else {
            out << ListedText(fromUtf8(station.name)) << '\t' << FormatDistance(distance, units)
                << '\t' << ListedText(currentKindText(station)) << '\t' << depthText(station)
                << '\n';
        }
    }
    if (json) {
        out << (nearest.empty() ? "]\n" : "\n]\n");
    }
    return kExitDone;
}

CurrentLookup FindCurrentStation(const QString& harmonicsPath, const QString& name,
                                 HeightUnits units, bool listSeveral, QTextStream& err)
{
    using Outcome = tides::StationLookup::Outcome;
    CurrentLookup found;
    try {
        const std::unique_ptr<tides::Catalogue> catalogue = OpenCatalogue(harmonicsPath);
        // A tide station, or a name only tide stations share, is the tide commands' to report.
        const tides::StationLookup tide = catalogue->find(name.toStdString());
        if (tide.outcome == Outcome::Found || tide.outcome == Outcome::Ambiguous) {
            return found;
        }
        const tides::StationLookup lookup = catalogue->findCurrent(name.toStdString());
        if (lookup.outcome == Outcome::Found) {
            found.station = catalogue->current(lookup.station);
        } else if (lookup.outcome == Outcome::Ambiguous && !listSeveral) {
            found.several = true;
        } else if (lookup.outcome == Outcome::Ambiguous) {
            found.several = true;
            err << "ebbmark: " << QuotedText(name) << " matches " << lookup.matches.size()
                << " current stations; give one name in full:\n";
            const tides::GeoPoint first{lookup.matches.front().latitude,
                                        lookup.matches.front().longitude};
            const tides::StationCatalogue candidates(lookup.matches);
            const std::vector<std::size_t> order = candidates.search({}, first);
            for (std::size_t i = 0; i < order.size() && i < kMatchesShown; ++i) {
                const tides::StationInfo& station = candidates.at(order[i]);
                const double distance =
                    tides::distanceKm(first, {station.latitude, station.longitude});
                err << "  " << ListedText(fromUtf8(station.name)) << " ("
                    << currentKindText(station) << ", " << FormatDistance(distance, units) << ")\n";
            }
            if (lookup.matches.size() > kMatchesShown) {
                err << "  and " << lookup.matches.size() - kMatchesShown << " more\n";
            }
        }
    } catch (const tides::HarmonicsError& error) {
        err << "ebbmark: " << error.what() << '\n';
        found.failed = true;
    }
    return found;
}

int WriteCurrentTable(const tides::CurrentStation& station, const CurrentTableRequest& request,
                      const PictureDrawing* drawing, QTextStream& out, QTextStream& err)
{
    const StationCalendarZone zone(station.info().timeZone);
    const CalendarZoneScope scope(zone);
    const CTime moment = request.moment.value_or(CTime::GetCurrentTime());
    try {
        if (request.csv || request.plotPath) {
            // Whole days from the moment's midnight, as the tide window shows them.
            const int count = request.plotPath && !request.daysGiven ? 1 : request.days;
            const CurrentDays days =
                ComputeCurrentDays(station, DayOf(moment, CurrentZone(station)), count);
            if (!request.plotPath) {
                writeCurrentCsv(days, out);
                return kExitDone;
            }
            if (!drawing) {
                err << "ebbmark: cannot draw " << EscapedText(*request.plotPath)
                    << ": no picture library\n";
                return kExitFailed;
            }
            const TideChart chart = MakeCurrentChart(
                days, moment, request.moment ? QStringLiteral("Predicted") : QStringLiteral("Now"));
            if (const QString error =
                    drawing->plot(*request.plotPath, request.size.value_or(QSize(1000, 400)), chart,
                                  CurrentDaysCaption(days));
                !error.isEmpty()) {
                err << "ebbmark: " << EscapedText(error) << '\n';
                return kExitFailed;
            }
            return kExitDone;
        }
        const CTime to = moment + CTimeSpan(request.days, 0, 0, 0);
        if (!station.covers(ToInstant(moment), ToInstant(to))) {
            err << "ebbmark: " << fromUtf8(station.yearsCovered()) << '\n';
            return kExitStation;
        }
        const std::vector<CurrentEventRow> rows = currentRows(station, moment, to);
        if (request.calendarPath) {
            return writeFile(*request.calendarPath,
                             currentCalendar(station, rows, request.alarmMinutes), err)
                       ? kExitDone
                       : kExitFailed;
        }
        if (request.json) {
            writeCurrentJson(station, rows, out);
        } else {
            writeCurrentText(station, rows, out);
        }
    } catch (const tides::HarmonicsError& error) {
        err << "ebbmark: " << error.what() << '\n';
        return kExitStation;
    }
    return kExitDone;
}
