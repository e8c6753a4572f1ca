// Typed entries through CTideClock::SetTimes, checked against a reading of the entry rules
// written here again on their own.
//
// Input: byte 0 picks the mode (bit 0: prediction), whether to provoke the order rule (bit 1)
// and, with its other bits, the time zone; byte 1 is the AM/PM flag as a signed value; then
// the date text, a NUL, and the time text up to the next NUL.
//
// Every accepted entry must be stored as the instant mktime gives for the fields the texts
// name, and that instant must read back through localtime as the same year, month, day, hour
// and minute. The read-back holds only for local times that exist: in the zones with daylight
// saving the hour skipped when the clocks go forward has no instant, and mktime moves it by
// the size of the change. Such times are recognised on their own (no instant within a day of
// them shows those fields) and only the mktime instant is checked for them.

#include "model/tideclock.h"
#include "support/fakeclock.h"
#include "support/zoneguard.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace
{

// POSIX rules need no time-zone database; the named zones use it where it is installed.
constexpr std::array kZones = {
    "UTC0",
    "America/Los_Angeles",
    "PST8PDT,M3.2.0,M11.1.0",
    "NZST-12NZDT,M9.5.0,M4.1.0/3",      // east of UTC: 1970 starts before instant 0
    "LHST-10:30LHDT-11,M10.1.0,M4.1.0", // a change of half an hour
    "CET-1CEST,M3.5.0,M10.5.0/3",
};

// Later than every entry the rules accept, and earlier than every one.
constexpr std::int64_t kFarFuture = 4102444800; // 2100-01-01 UTC
constexpr std::int64_t kFarPast = -100000000;   // 1966
constexpr std::int64_t kEpoch = 0;

FakeClock presentMoment(kFarFuture);

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "fuzz_entry: %s\n", what);
    std::abort();
}

void check(bool condition, const char* what)
{
    if (!condition) {
        fail(what);
    }
}

// atoi on a 16-bit platform: blanks, a sign, digits; the value wraps at 16 bits.
int readNumber(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) {
        ++i;
    }
    int sign = 1;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        sign = text[i] == '-' ? -1 : 1;
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = (value * 10 + (text[i] - '0')) % 65536;
    }
    value = (sign * value + 65536) % 65536;
    return static_cast<int>(value >= 32768 ? value - 65536 : value);
}

struct Fields {
    int year, month, day, hour, minute;
};

bool isLeap(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

std::optional<Fields> readEntry(const std::string& date, const std::string& time, int amPm)
{
    const std::size_t slash = date.find('/');
    if (slash == std::string::npos || slash == 0) {
        return std::nullopt;
    }
    const std::string rest = date.substr(slash + 1);
    const std::size_t secondSlash = rest.find('/');
    if (secondSlash == std::string::npos || secondSlash == 0) {
        return std::nullopt;
    }
    Fields fields{};
    fields.month = readNumber(date);
    fields.day = readNumber(rest);
    const std::string yearText = rest.substr(secondSlash + 1);
    fields.year = readNumber(yearText);
    // Two digits: 00 to 59 this century, 70 to 99 the last; a year of no digits is none.
    const std::size_t digit = yearText.find_first_not_of(" \t\n\v\f\r");
    const std::size_t afterSign =
        digit != std::string::npos && (yearText[digit] == '+' || yearText[digit] == '-') ? digit + 1
                                                                                         : digit;
    const bool hasDigits =
        afterSign < yearText.size() && yearText[afterSign] >= '0' && yearText[afterSign] <= '9';
    if (fields.year >= 0 && fields.year <= 59 && hasDigits) {
        fields.year += 2000;
    } else if (fields.year >= 70 && fields.year <= 99) {
        fields.year += 1900;
    }
    if (fields.year < 1970 || fields.year > 2059 || fields.month < 1 || fields.month > 12) {
        return std::nullopt;
    }
    constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int lastDay = kDays[fields.month - 1] + (fields.month == 2 && isLeap(fields.year));
    if (fields.day < 1 || fields.day > lastDay) {
        return std::nullopt;
    }

    const std::size_t colon = time.find(':');
    if (colon == std::string::npos || colon == 0) {
        return std::nullopt;
    }
    const int hour = readNumber(time);
    fields.minute = readNumber(time.substr(colon + 1));
    if (hour < 0 || hour > 12 || fields.minute < 0 || fields.minute > 59) {
        return std::nullopt;
    }
    fields.hour = hour % 12 + (amPm != 0 ? 12 : 0);
    return fields;
}

// The calendar fields as the C library takes them, daylight saving time left to it.
std::tm tmOf(const Fields& fields)
{
    std::tm tm{};
    tm.tm_year = fields.year - 1900;
    tm.tm_mon = fields.month - 1;
    tm.tm_mday = fields.day;
    tm.tm_hour = fields.hour;
    tm.tm_min = fields.minute;
    tm.tm_isdst = -1;
    return tm;
}

std::int64_t localInstant(const Fields& fields)
{
    std::tm tm = tmOf(fields);
    return static_cast<std::int64_t>(std::mktime(&tm));
}

std::tm localFields(std::int64_t instant)
{
    const auto seconds = static_cast<std::time_t>(instant);
    std::tm tm{};
    check(localtime_r(&seconds, &tm) != nullptr, "localtime failed");
    return tm;
}

bool shows(const std::tm& tm, const Fields& fields)
{
    return tm.tm_year + 1900 == fields.year && tm.tm_mon + 1 == fields.month &&
           tm.tm_mday == fields.day && tm.tm_hour == fields.hour && tm.tm_min == fields.minute &&
           tm.tm_sec == 0;
}

// Whether some instant shows these local fields: the wall time read as UTC, less one of the
// offsets in force within a day of it (zones change their offset at most once a day).
bool exists(const Fields& fields)
{
    std::tm tm = tmOf(fields);
    const std::int64_t asUtc = timegm(&tm);
    for (const std::int64_t probe : {asUtc - 86400, asUtc + 86400}) {
        if (shows(localFields(asUtc - localFields(probe).tm_gmtoff), fields)) {
            return true;
        }
    }
    return false;
}

struct Results {
    CTime nextHigh, nextLow;
    BOOL rising;
    double waterX, waterY;

    explicit Results(const CTideClock& clock)
        : nextHigh(clock.m_timeNextHigh), nextLow(clock.m_timeNextLow), rising(clock.m_bRising),
          waterX(clock.m_dWaterX), waterY(clock.m_dWaterY)
    {
    }
    bool operator==(const Results&) const = default;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) {
        return -1;
    }
    const bool predict = (data[0] & 1) != 0;
    const bool provokeOrderError = (data[0] & 2) != 0;
    ZoneGuard::Set(kZones[(data[0] >> 2) % kZones.size()]);
    const auto amPm = static_cast<std::int16_t>(static_cast<std::int8_t>(data[1]));
    const std::string rest(reinterpret_cast<const char*>(data + 2), size - 2);
    const std::size_t nul = rest.find('\0');
    const std::string date = rest.substr(0, nul);
    const std::string time = nul == std::string::npos ? "" : rest.substr(nul + 1);
    const std::string timeText = time.substr(0, time.find('\0'));

    CTideClock clock;
    // A first prediction, so that a refused entry has results to keep.
    presentMoment.Set(provokeOrderError ? kEpoch : kFarFuture);
    clock.m_timeHigh = CTime(provokeOrderError && predict ? kFarFuture : kFarPast);
    clock.m_timeTarget = CTime(kFarPast + 1000);
    clock.m_bUseNow = !predict;
    clock.Compute();
    clock.m_timeSaved = CTime(12345);

    if (predict) {
        clock.m_strPredictDate = date;
        clock.m_strPredictTime = timeText;
        clock.m_nPredictAmPm = amPm;
    } else {
        clock.m_strDate = date;
        clock.m_strTime = timeText;
        clock.m_nAmPm = amPm;
    }
    const CTime highBefore = clock.m_timeHigh;
    const CTime targetBefore = clock.m_timeTarget;
    const Results resultsBefore(clock);

    const BOOL accepted = clock.SetTimes(predict);

    check((predict ? clock.m_strPredictDate : clock.m_strDate) == date, "date text changed");
    check((predict ? clock.m_strPredictTime : clock.m_strTime) == timeText, "time text changed");
    check((predict ? clock.m_nPredictAmPm : clock.m_nAmPm) == amPm, "AM/PM flag changed");
    check(clock.m_bUseNow == !predict, "mode changed");

    const std::optional<Fields> fields = readEntry(date, timeText, amPm);
    if (!fields) {
        check(!accepted, "an invalid entry was accepted");
        check(!clock.m_bOrderError, "an invalid entry was taken for an order error");
        check(clock.m_timeHigh == highBefore && clock.m_timeTarget == targetBefore &&
                  clock.m_timeSaved == CTime(12345) && Results(clock) == resultsBefore,
              "an invalid entry changed the record");
        return 0;
    }

    const std::int64_t instant = localInstant(*fields);
    const bool inOrder = predict ? highBefore.GetTime() < instant : instant < FakeClock::Now();
    if (!inOrder) {
        check(!accepted && clock.m_bOrderError, "an entry out of order was not refused as such");
        check(clock.m_timeHigh == highBefore, "the reference was not restored");
        check(clock.m_timeTarget == (predict ? targetBefore : CTime(FakeClock::Now())),
              "the target was not restored");
        check(clock.m_timeSaved == (predict ? targetBefore : highBefore),
              "the replaced time was not saved");
        check(Results(clock) == resultsBefore, "a refused entry changed the prediction");
        return 0;
    }

    check(accepted && !clock.m_bOrderError, "a valid entry was refused");
    const CTime stored = predict ? clock.m_timeTarget : clock.m_timeHigh;
    check(stored.GetTime() == instant, "the entry was stored as another instant");
    check(clock.m_timeSaved == (predict ? targetBefore : highBefore),
          "the replaced time was not saved");
    if (exists(*fields)) {
        check(shows(localFields(stored.GetTime()), *fields),
              "the stored time reads back as other fields");
    }
    return 0;
}
