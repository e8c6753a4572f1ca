#include "ctime.h"

#include <initializer_list>

namespace
{

std::int64_t systemClock()
{
    return static_cast<std::int64_t>(std::time(nullptr));
}

CTime::Clock currentClock = systemClock;

// The process's local zone, as the C library keeps it.
class LocalZone final : public CalendarZone
{
public:
    bool Fields(std::int64_t seconds, std::tm* fields) const override
    {
        const auto time = static_cast<std::time_t>(seconds);
        return localtime_r(&time, fields) != nullptr;
    }
    std::int64_t Instant(const std::tm& fields) const override
    {
        // mktime normalises the fields it is given in place, so it works on a copy and the
        // caller's stay as they were.
        std::tm copy = fields;
        return static_cast<std::int64_t>(std::mktime(&copy));
    }
    std::string Name() const override { return {}; }
};

const LocalZone localZone;
const CalendarZone* calendarZone = &localZone;

} // namespace

const CalendarZone& CurrentCalendarZone()
{
    return *calendarZone;
}

const CalendarZone& LocalCalendarZone()
{
    return localZone;
}

CalendarZoneScope::CalendarZoneScope(const CalendarZone& zone) : m_previous(calendarZone)
{
    calendarZone = &zone;
}

// Scopes must end in the reverse order of their making, since each puts back the zone it found.
CalendarZoneScope::~CalendarZoneScope()
{
    calendarZone = m_previous;
}

CTime::CTime(int year, int month, int day, int hour, int minute, int second)
{
    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    // A negative value leaves daylight-saving time to the zone; 0 would claim standard time for
    // summer dates too.
    fields.tm_isdst = -1;
    m_time = calendarZone->Instant(fields);
}

CTime CTime::GetCurrentTime()
{
    return CTime(currentClock());
}

void CTime::SetClock(Clock clock)
{
    currentClock = clock ? clock : systemClock;
}

bool CTime::GetLocalTm(std::tm* fields) const
{
    return calendarZone->Fields(m_time, fields);
}

// Turns the taken moment back into fields and compares them to the minute. If clocks jump from
// 2:00 to 3:00, an entry of 2:30 cannot come back as 2:30, so it was skipped. If 1:30 occurs
// twice, the moment an hour earlier or later reads 1:30 too; both sides are tried because either
// occurrence may have been taken.
LocalTimeFit FitOfLocalTime(const CalendarFields& fields, CTime taken)
{
    const auto shows = [&fields](CTime moment) {
        std::tm local{};
        return moment.GetLocalTm(&local) && local.tm_year + 1900 == fields.year &&
               local.tm_mon + 1 == fields.month && local.tm_mday == fields.day &&
               local.tm_hour == fields.hour && local.tm_min == fields.minute;
    };
    if (!shows(taken)) {
        return LocalTimeFit::Skipped;
    }
    // Zones put their clocks back by an hour, half an hour or two hours.
    for (const std::int64_t shift : {3600, 1800, 7200}) {
        if (shows(CTime(taken.GetTime() - shift)) || shows(CTime(taken.GetTime() + shift))) {
            return LocalTimeFit::Repeated;
        }
    }
    return LocalTimeFit::Exact;
}

std::int16_t AtoiShort(const char* text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    // The C locale's white space, whatever locale the toolkit has switched to.
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) {
        ++p;
    }
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    // Unsigned arithmetic wraps, which keeps exactly the low 16 bits however long the digits.
    std::uint16_t value = 0;
    while (*p >= '0' && *p <= '9') {
        value = static_cast<std::uint16_t>(value * 10u + (*p - '0'));
        ++p;
    }
    if (negative) {
        value = static_cast<std::uint16_t>(0u - value);
    }
    // 70000 comes out as 4464, and 40000 as -25536.
    return static_cast<std::int16_t>(value);
}
