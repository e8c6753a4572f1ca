#pragma once

#include <cstdint>
#include <ctime>
#include <string>

// A signed count of seconds.
class CTimeSpan
{
public:
    constexpr CTimeSpan() = default;
    constexpr explicit CTimeSpan(std::int64_t seconds) : m_span(seconds) {}
    constexpr CTimeSpan(std::int64_t days, int hours, int minutes, int seconds)
        : m_span(((days * 24 + hours) * 60 + minutes) * 60 + seconds)
    {
    }

    constexpr std::int64_t GetTotalSeconds() const { return m_span; }

    constexpr CTimeSpan operator*(std::int64_t factor) const { return CTimeSpan(m_span * factor); }
    constexpr bool operator==(const CTimeSpan&) const = default;

private:
    std::int64_t m_span = 0;
};

// The calendar in which CTime reads and writes calendar fields. The C library's local zone
// (the process's TZ) unless a CalendarZoneScope puts another in its place.
class CalendarZone
{
public:
    virtual ~CalendarZone() = default;
    // The fields of `seconds` since the epoch, tm_wday, tm_yday, tm_isdst and tm_gmtoff
    // included; false where the zone has none.
    virtual bool Fields(std::int64_t seconds, std::tm* fields) const = 0;
    // The instant of calendar fields given as mktime takes them (tm_isdst -1).
    virtual std::int64_t Instant(const std::tm& fields) const = 0;
    // The zone's name ("America/New_York"); empty for the process's own local zone.
    virtual std::string Name() const = 0;
};

// The calendar zone in use.
const CalendarZone& CurrentCalendarZone();
// The process's own local zone (the desktop's), whatever zone is in use.
const CalendarZone& LocalCalendarZone();

// While it lives, every CTime calendar conversion is made in `zone` (not owned), without
// touching the process's environment; the zone before it comes back at its end.
class CalendarZoneScope
{
public:
    explicit CalendarZoneScope(const CalendarZone& zone);
    ~CalendarZoneScope();
    CalendarZoneScope(const CalendarZoneScope&) = delete;
    CalendarZoneScope& operator=(const CalendarZoneScope&) = delete;

private:
    const CalendarZone* m_previous;
};

// An absolute instant: signed 64-bit seconds since 1970-01-01 00:00:00 UTC, so the whole
// window of accepted entries (up to the end of 2059) is representable.
class CTime
{
public:
    // Where the present moment comes from; tests and benchmarks put their own clock here.
    using Clock = std::int64_t (*)();

    constexpr CTime() = default;
    constexpr explicit CTime(std::int64_t seconds) : m_time(seconds) {}
    // Calendar time in the calendar zone, daylight-saving time left to the zone's rules.
    CTime(int year, int month, int day, int hour, int minute, int second);

    static CTime GetCurrentTime();
    static void SetClock(Clock clock);

    constexpr std::int64_t GetTime() const { return m_time; }
    // The calendar fields in the calendar zone; false where it cannot give them.
    bool GetLocalTm(std::tm* fields) const;

    constexpr CTimeSpan operator-(CTime other) const { return CTimeSpan(m_time - other.m_time); }
    constexpr CTime operator+(CTimeSpan span) const
    {
        return CTime(m_time + span.GetTotalSeconds());
    }
    // Spelt out rather than <=>: Qt 6.4's moc cannot parse <compare>, and widgets include this.
    constexpr bool operator==(const CTime&) const = default;
    constexpr bool operator<(CTime other) const { return m_time < other.m_time; }
    constexpr bool operator<=(CTime other) const { return m_time <= other.m_time; }
    constexpr bool operator>(CTime other) const { return m_time > other.m_time; }
    constexpr bool operator>=(CTime other) const { return m_time >= other.m_time; }

private:
    std::int64_t m_time = 0;
};

// A local calendar time to the minute, as typed.
struct CalendarFields {
    int year = 0;
    int month = 0; // 1 to 12
    int day = 0;
    int hour = 0; // 0 to 23
    int minute = 0;
};

// How the C library took a local calendar time: the one moment it names, or one it chose
// because a change of the zone's offset skipped that wall time (clocks put forward) or
// repeats it (clocks put back). `taken` is what the C library made of `fields`.
enum class LocalTimeFit { Exact, Skipped, Repeated };
LocalTimeFit FitOfLocalTime(const CalendarFields& fields, CTime taken);

// Reads a number as the C library's atoi does (leading white space, one sign, the digits up
// to the first other character, 0 when there are none) into a 16-bit value, keeping the low
// 16 bits of a longer one as the old platform did.
std::int16_t AtoiShort(const char* text);
