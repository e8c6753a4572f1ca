#include "tideformat.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace
{

// Read by the two overloads that take no format; the entry conversions use the format they are
// passed.
ClockFormat currentFormat;

// The C locale's white space, as AtoiShort skips it.
bool isBlank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The number a text starts with as AtoiShort reads it, none when it has no digits.
std::optional<int> numberOf(std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size() && isBlank(text[at])) {
        ++at;
    }
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        ++at;
    }
    // Tells a missing number from a real 0, which AtoiShort alone does not: "-" or blanks give
    // none here.
    if (at == text.size() || !isDigit(text[at])) {
        return std::nullopt;
    }
    // The copy supplies the terminating null, which a view into a longer text lacks.
    return AtoiShort(std::string(text).c_str());
}

// A date's three pieces as typed, split at the first two of `separators` (none may come
// first, as SetTimes has it); the last piece holds the rest of the text.
std::optional<std::array<std::string, 3>> datePieces(std::string_view date,
                                                     std::string_view separators)
{
    std::array<std::string, 3> pieces;
    for (std::size_t piece = 0; piece < 2; ++piece) {
        const std::size_t at = date.find_first_of(separators);
        // Tested on what remains after each cut, so "3//2026" fails as well as "/3/2026". The last
        // piece is not tested and may be empty.
        if (at == std::string_view::npos || at == 0) {
            return std::nullopt;
        }
        pieces[piece] = std::string(date.substr(0, at));
        date.remove_prefix(at + 1);
    }
    pieces[2] = std::string(date);
    return pieces;
}

// Where month, day and year stand among a date's pieces in `order`.
struct PiecePlaces {
    int month;
    int day;
    int year;
};

PiecePlaces placesOf(DateOrder order)
{
    switch (order) {
    case DateOrder::DayMonthYear:
        // Indexes count from 0: in "14.3.2026" the month is piece 1, the day piece 0 and the year
        // piece 2.
        return {1, 0, 2};
    case DateOrder::YearMonthDay:
        return {1, 2, 0};
    case DateOrder::MonthDayYear:
        break;
    }
    return {0, 1, 2};
}

// Moves the pieces as text, so leading zeros and two-digit years survive. "14.3.2026" from
// DayMonthYear to MonthDayYear with '/' takes piece 1, then 0, then 2, giving "3/14/2026". A text
// that does not split into three comes back unchanged.
std::string reorderedDate(std::string_view date, std::string_view separators, DateOrder from,
                          DateOrder to, char separator)
{
    const auto pieces = datePieces(date, separators);
    if (!pieces) {
        return std::string(date);
    }
    const PiecePlaces in = placesOf(from);
    const PiecePlaces out = placesOf(to);
    std::array<std::string, 3> result;
    result[out.month] = (*pieces)[in.month];
    result[out.day] = (*pieces)[in.day];
    result[out.year] = (*pieces)[in.year];
    return result[0] + separator + result[1] + separator + result[2];
}

// A 24-hour time of day onto the 12-hour clock: "17:05" as "5:05" PM, "0:30" as "12:30" AM;
// a time whose hour is not 0 to 23 stays as it is, AM.
EntryTexts twelveHourTime(const std::string& time)
{
    const std::size_t colon = time.find(':');
    const std::optional<int> hour = colon == std::string::npos
                                        ? std::nullopt
                                        : numberOf(std::string_view(time).substr(0, colon));
    if (!hour || *hour < 0 || *hour > 23) {
        // The date is left empty in each result, so callers must copy only the time and the flag.
        return {{}, time, 0};
    }
    // Starts at the colon and runs to the end of the text, so the minutes stay as typed, valid or
    // not.
    const std::string minute = time.substr(colon);
    if (*hour == 0) {
        return {{}, "12" + minute, 0};
    }
    if (*hour > 12) {
        return {{}, std::to_string(*hour - 12) + minute, 1};
    }
    // Hours 1 to 12 need no rewriting; noon is the only one of them that is PM.
    return {{}, time, static_cast<std::int16_t>(*hour == 12 ? 1 : 0)};
}

// Gives 0 for "am" and 1 for "pm" in any case, the values amPm holds, and none for anything else.
std::optional<std::int16_t> halfOfDayWord(std::string_view text)
{
    if (text.size() != 2 || std::tolower(static_cast<unsigned char>(text[1])) != 'm') {
        return std::nullopt;
    }
    switch (std::tolower(static_cast<unsigned char>(text[0]))) {
    case 'a':
        return 0;
    case 'p':
        return 1;
    default:
        return std::nullopt;
    }
}

} // namespace

void SetClockFormat(const ClockFormat& format)
{
    currentFormat = format;
}

// The reference is to the shared format itself, so it shows later calls of SetClockFormat too.
const ClockFormat& CurrentClockFormat()
{
    return currentFormat;
}

CTime NearestMinute(CTime time)
{
    const std::int64_t seconds = time.GetTime();
    const std::int64_t minutes = seconds >= 0 ? (seconds + 30) / 60 : -((-seconds + 29) / 60);
    return CTime(minutes * 60);
}

std::string FormatTimeOfDay(CTime time)
{
    return FormatTimeOfDay(time, currentFormat);
}

std::string FormatDate(CTime time, bool padded)
{
    return FormatDate(time, currentFormat, padded);
}

std::string ForeignZoneName(CTime time)
{
    std::tm shown{};
    std::tm desktop{};
    if (!time.GetLocalTm(&shown) || !LocalCalendarZone().Fields(time.GetTime(), &desktop) ||
        shown.tm_gmtoff == desktop.tm_gmtoff) {
        return {};
    }
    if (shown.tm_zone && *shown.tm_zone) {
        return shown.tm_zone;
    }
    // Offsets stay within a day, so the hours have at most two digits.
    const int minutes = static_cast<int>(std::labs(shown.tm_gmtoff) / 60 % (24 * 60));
    char text[16];
    std::snprintf(text, sizeof text, "%c%02d%02d", shown.tm_gmtoff < 0 ? '-' : '+', minutes / 60,
                  minutes % 60);
    return text;
}

std::string FormatTimeOfDayInZone(CTime time)
{
    const std::string zone = ForeignZoneName(time);
    return zone.empty() ? FormatTimeOfDay(time) : FormatTimeOfDay(time) + ' ' + zone;
}

// Empty when the time has no local calendar fields. On the 12-hour clock, hour 0 becomes 12 AM, 12
// stays 12 PM and 13 becomes 1 PM.
std::string FormatTimeOfDay(CTime time, const ClockFormat& format)
{
    std::tm fields{};
    if (!time.GetLocalTm(&fields)) {
        return {};
    }
    char text[32];
    if (format.twentyFourHour) {
        std::snprintf(text, sizeof text, "%02d:%02d", fields.tm_hour, fields.tm_min);
        return text;
    }
    int hour = fields.tm_hour;
    const char* suffix = hour >= 12 ? "PM" : "AM";
    if (hour == 0) {
        hour = 12;
    } else if (hour > 12) {
        hour -= 12;
    }
    // The second pattern writes the leading zero itself: minute 5 comes out as "05".
    std::snprintf(text, sizeof text, fields.tm_min > 9 ? "%d:%d %s" : "%d:0%d %s", hour,
                  fields.tm_min, suffix);
    return text;
}

std::string FormatDate(CTime time, const ClockFormat& format, bool padded)
{
    std::tm fields{};
    if (!time.GetLocalTm(&fields)) {
        return {};
    }
    // The argument can add padding to a format without it, but cannot take padding away.
    const bool pad = padded || format.padDayMonth;
    std::array<std::string, 3> pieces;
    const PiecePlaces places = placesOf(format.order);
    char number[16];
    std::snprintf(number, sizeof number, pad ? "%02d" : "%d", fields.tm_mon + 1);
    pieces[places.month] = number;
    std::snprintf(number, sizeof number, pad ? "%02d" : "%d", fields.tm_mday);
    pieces[places.day] = number;
    std::snprintf(number, sizeof number, pad ? "%04d" : "%d", fields.tm_year + 1900);
    pieces[places.year] = number;
    const char separator = format.separator;
    return pieces[0] + separator + pieces[1] + separator + pieces[2];
}

// Steps over the minutes just as AtoiShort reads them, blanks, sign and digits, then judges what
// is left without its outer blanks. "5:05 p.m." leaves "p.m." and gives 1; "17:05" leaves nothing
// and gives none.
std::optional<std::int16_t> TypedHalfOfDay(std::string_view time)
{
    const std::size_t colon = time.find(':');
    if (colon == std::string_view::npos) {
        return std::nullopt;
    }
    std::size_t at = colon + 1;
    while (at < time.size() && isBlank(time[at])) {
        ++at;
    }
    if (at < time.size() && (time[at] == '+' || time[at] == '-')) {
        ++at;
    }
    while (at < time.size() && isDigit(time[at])) {
        ++at;
    }
    std::string_view rest = time.substr(at);
    while (!rest.empty() && isBlank(rest.front())) {
        rest.remove_prefix(1);
    }
    while (!rest.empty() && isBlank(rest.back())) {
        rest.remove_suffix(1);
    }
    // "pm", "p.m." or "p.m", the letters in any case.
    if (rest.size() == 4 && rest[1] == '.' && rest[3] == '.') {
        return halfOfDayWord(std::string{rest[0], rest[2]});
    }
    if (rest.size() == 3 && rest[1] == '.') {
        return halfOfDayWord(std::string{rest[0], rest[2]});
    }
    return halfOfDayWord(rest);
}

EntryTexts StoredEntryOf(const EntryTexts& typed, const ClockFormat& format)
{
    EntryTexts stored = typed;
    if (format.order != DateOrder::MonthDayYear) {
        // The slash is accepted beside the format's own separator, still in the format's order.
        // The closing null ends the view made from this array.
        const char separators[] = {format.separator, '/', '\0'};
        stored.date =
            reorderedDate(typed.date, separators, format.order, DateOrder::MonthDayYear, '/');
    }
    // A written half of the day outranks the 24-hour setting: "5:05 pm" keeps its text and sets
    // the flag to 1. Without one, a 12-hour format leaves the typed flag alone.
    if (const std::optional<std::int16_t> half = TypedHalfOfDay(typed.time)) {
        stored.amPm = *half;
    } else if (format.twentyFourHour) {
        const EntryTexts twelveHour = twelveHourTime(typed.time);
        stored.time = twelveHour.time;
        stored.amPm = twelveHour.amPm;
    }
    return stored;
}

EntryTexts ShownEntryOf(const EntryTexts& stored, const ClockFormat& format)
{
    EntryTexts shown = stored;
    if (format.order != DateOrder::MonthDayYear) {
        shown.date = reorderedDate(stored.date, "/", DateOrder::MonthDayYear, format.order,
                                   format.separator);
    }
    if (!format.twentyFourHour) {
        return shown;
    }
    const std::size_t colon = stored.time.find(':');
    if (colon == std::string::npos || colon == 0) {
        return shown;
    }
    const std::optional<int> hour = numberOf(std::string_view(stored.time).substr(0, colon));
    const int minute = AtoiShort(stored.time.c_str() + colon + 1);
    // The same ranges as the parser's, so an entry it would refuse is shown as stored.
    if (!hour || *hour < 0 || *hour > 12 || minute < 0 || minute > 59) {
        return shown;
    }
    const bool pm = TypedHalfOfDay(stored.time).value_or(stored.amPm) != 0;
    // Matches the parser's reading: 5 PM is 17, 12 PM is 12, 12 AM is 0, and a stored 0 marked PM
    // is 12.
    const int hourOfDay = pm ? (*hour < 12 ? *hour + 12 : 12) : (*hour == 12 ? 0 : *hour);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", hourOfDay, minute);
    shown.time = text;
    return shown;
}

CommandLineEntry ReadCommandLineEntry(std::string_view date, std::string_view time,
                                      std::optional<std::string_view> halfOfDay)
{
    CommandLineEntry result;
    result.entry.date = std::string(date);
    result.entry.time = std::string(time);
    // An ISO date, four-digit year first, into month/day/year.
    const auto pieces = datePieces(date, "-");
    const auto allDigits = [](std::string_view text, std::size_t least, std::size_t most) {
        if (text.size() < least || text.size() > most) {
            return false;
        }
        for (const char c : text) {
            if (!isDigit(c)) {
                return false;
            }
        }
        return true;
    };
    // Digit counts are checked, not values: "2026-3-14" becomes "3/14/2026", while "14-3-2026"
    // stays as given.
    if (pieces && allDigits((*pieces)[0], 4, 4) && allDigits((*pieces)[1], 1, 2) &&
        allDigits((*pieces)[2], 1, 2)) {
        result.entry.date = (*pieces)[1] + '/' + (*pieces)[2] + '/' + (*pieces)[0];
    }

    std::optional<std::int16_t> given;
    if (halfOfDay) {
        given = halfOfDayWord(*halfOfDay);
        if (!given) {
            result.problem = CommandLineEntry::Problem::BadHalfOfDay;
            return result;
        }
    }
    const std::optional<std::int16_t> typed = TypedHalfOfDay(time);
    // The half of the day may be given twice, in the time and on its own, as long as both agree.
    if (typed && given && *typed != *given) {
        result.problem = CommandLineEntry::Problem::Contradiction;
        return result;
    }
    if (typed || given) {
        result.entry.amPm = typed ? *typed : *given;
    } else {
        // With no half of the day given, the time is taken as 24-hour: "17:05" becomes "5:05" with
        // flag 1. "25:00" stays as it is.
        const EntryTexts twelveHour = twelveHourTime(result.entry.time);
        result.entry.time = twelveHour.time;
        result.entry.amPm = twelveHour.amPm;
    }
    return result;
}
