#include "tideclock.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{

// The double nearest to 1/22350, as the reference arithmetic uses it.
constexpr double kPerHalfPeriod = 1.0 / 22350.0;
// The six-decimal constant of the rule of twelfths, not 1/12.
constexpr double kTwelfth = 0.083333;

// Finds the first `separator` in `text`; false when there is none or it comes first.
bool splitAtFirst(const char* text, char separator, const char** after)
{
    const char* found = std::strchr(text, separator);
    if (!found || found == text) {
        return false;
    }
    *after = found + 1;
    return true;
}

int dayLimit(int month, int year)
{
    switch (month) {
    case 4:
    case 6:
    case 9:
    case 11:
        return 30;
    case 2:
        return year % 4 == 0 ? 29 : 28;
    default:
        return 31;
    }
}

// Whether a number's text, as AtoiShort reads it, holds any digit.
bool hasDigits(const char* text)
{
    while (*text == ' ' || (*text >= '\t' && *text <= '\r')) {
        ++text;
    }
    if (*text == '+' || *text == '-') {
        ++text;
    }
    return *text >= '0' && *text <= '9';
}

// The calendar fields of one typed entry.
struct Entry {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
};

struct Date {
    int year = 0;
    int month = 0;
    int day = 0;
};

bool parseDate(const std::string& date, Date* parsed)
{
    const char* dayText = nullptr;
    if (!splitAtFirst(date.c_str(), '/', &dayText)) {
        return false;
    }
    const char* yearText = nullptr;
    if (!splitAtFirst(dayText, '/', &yearText)) {
        return false;
    }
    const int month = AtoiShort(date.c_str());
    const int day = AtoiShort(dayText);
    int year = AtoiShort(yearText);
    if (month < 1 || month > 12 || day < 1) {
        return false;
    }
    if (month != 2 && day > dayLimit(month, 0)) {
        return false;
    }
    // Two digits stand for the years the full form accepts, this century's included; 60 to
    // 69 would be 2060 to 2069 or 1960 to 1969, neither of which is accepted written out.
    // A year with no digits reads as 0 but stands for none.
    if (year >= 0 && year <= 59 && hasDigits(yearText)) {
        year += 2000;
    } else if (year >= 70 && year <= 99) {
        year += 1900;
    } else if (year < 1970 || year > 2059) {
        return false;
    }
    if (month == 2 && day > dayLimit(2, year)) {
        return false;
    }
    *parsed = {year, month, day};
    return true;
}

bool parseEntry(const std::string& date, const std::string& time, std::int16_t amPm, Entry* entry)
{
    Date parsed;
    if (!parseDate(date, &parsed)) {
        return false;
    }
    const char* minuteText = nullptr;
    if (!splitAtFirst(time.c_str(), ':', &minuteText)) {
        return false;
    }
    int hour = AtoiShort(time.c_str());
    const int minute = AtoiShort(minuteText);
    if (hour < 0 || hour > 12 || minute < 0 || minute > 59) {
        return false;
    }
    if (amPm != 0) {
        if (hour < 12) {
            hour += 12;
        }
    } else if (hour == 12) {
        hour = 0;
    }
    *entry = {parsed.year, parsed.month, parsed.day, hour, minute};
    return true;
}

// The water's surface at the predicted water line: its outline's two upper corners.
void placeWaterSurface(CTideClock& clock)
{
    const auto surfaceY = static_cast<std::int16_t>(clock.m_dWaterY);
    clock.m_ptWater[2] = {static_cast<std::int16_t>(clock.m_dWaterX), surfaceY};
    clock.m_ptWater[3] = {0, surfaceY};
}

} // namespace

CTideClock theTideClock;

CTideClock::CTideClock() : m_ptWater{{0, 570}, {250, 570}, {0, 0}, {0, 0}}
{
    m_brWater.Attach(::CreateSolidBrush(RGB(0, 0, 255)));
}

CTideClock::~CTideClock()
{
    m_brWater.DeleteObject();
}

void CTideClock::Reset()
{
    m_strDate.clear();
    m_strTime.clear();
    m_strPlace.clear();
    m_strPredictTime.clear();
    m_strPredictDate.clear();
    m_nAmPm = 0;
    m_nPredictAmPm = 0;
    m_bUseNow = TRUE;
    m_bOrderError = FALSE;
    m_ptWater[2] = {0, 0};
    m_ptWater[3] = {0, 0};
    m_timeSaved = CTime();
    m_timeHigh = CTime();
    m_timeTarget = CTime();
    m_timeNextHigh = CTime();
    m_timeNextLow = CTime();
    m_dWaterX = 0.0;
    m_dWaterY = 0.0;
    m_bRising = FALSE;
    m_pSource = nullptr;
}

BOOL CTideClock::Compute()
{
    if (m_bUseNow) {
        m_timeTarget = CTime::GetCurrentTime();
    }
    if (m_pSource) {
        const bool predicted = m_pSource->Predict(*this);
        placeWaterSurface(*this);
        return predicted ? TRUE : FALSE;
    }
    // The model is periodic, so a target before the reference (a clock set back) is
    // predicted as well: half-periods are counted from the one that holds the target.
    std::int64_t elapsed = 0;
    if (__builtin_sub_overflow(m_timeTarget.GetTime(), m_timeHigh.GetTime(), &elapsed)) {
        return FALSE; // no calendar reaches that far
    }
    const double a = static_cast<double>(elapsed) * kPerHalfPeriod;
    const auto m = static_cast<std::int64_t>(std::floor(a));
    const double f = a - static_cast<double>(m);
    const int k = static_cast<int>(6.0 * f);

    double p = 0.0;
    switch (k) {
    case 0:
        p = std::floor(187.5 * f);
        break;
    case 1:
        p = std::floor((f - kTwelfth) * kWaterTravel);
        break;
    case 2:
    case 3:
        p = std::floor((1.5 * f - 0.25) * kWaterTravel);
        break;
    case 4:
        p = std::floor((kTwelfth + f) * kWaterTravel);
        break;
    default:
        p = std::floor((0.5 * f + 0.5) * kWaterTravel);
        break;
    }

    std::int64_t sinceReference = 0;
    std::int64_t nextTurn = 0;
    if (__builtin_mul_overflow(kHalfPeriodSeconds, m + 1, &sinceReference) ||
        __builtin_add_overflow(m_timeHigh.GetTime(), sinceReference, &nextTurn) ||
        nextTurn > std::numeric_limits<std::int64_t>::max() - kHalfPeriodSeconds) {
        return FALSE;
    }
    const CTime t1(nextTurn);
    const CTime t2 = t1 + CTimeSpan(0, 6, 12, 30);
    if (m % 2 == 0) {
        m_timeNextLow = t1;
        m_timeNextHigh = t2;
        m_bRising = FALSE;
        m_dWaterX = 635 - p;
        m_dWaterY = 187 + p;
    } else {
        m_timeNextHigh = t1;
        m_timeNextLow = t2;
        m_bRising = TRUE;
        m_dWaterX = 260 + p;
        m_dWaterY = kLowWaterY - p;
    }
    placeWaterSurface(*this);
    return TRUE;
}

BOOL CTideClock::Update()
{
    Compute();
    return TRUE;
}

BOOL CTideClock::SetTimes(BOOL bPredict)
{
    return SetEntryTimes(bPredict, true);
}

BOOL CTideClock::SetStoredTimes()
{
    return SetEntryTimes(FALSE, false);
}

bool CTideClock::ReadTypedTime(BOOL bPredict, CalendarFields* fields) const
{
    Entry entry;
    const bool valid = bPredict
                           ? parseEntry(m_strPredictDate, m_strPredictTime, m_nPredictAmPm, &entry)
                           : parseEntry(m_strDate, m_strTime, m_nAmPm, &entry);
    if (valid) {
        *fields = {entry.year, entry.month, entry.day, entry.hour, entry.minute};
    }
    return valid;
}

const CalendarZone& CTideClock::Zone() const
{
    const CalendarZone* zone = m_pSource ? m_pSource->Zone() : nullptr;
    return zone ? *zone : CurrentCalendarZone();
}

BOOL CTideClock::SetEntryTimes(BOOL bPredict, bool orderRule)
{
    m_bOrderError = FALSE;
    if (bPredict) {
        m_bUseNow = FALSE;
    }
    CalendarFields typed;
    if (!ReadTypedTime(bPredict, &typed)) {
        return FALSE;
    }
    // A target is read where its tide is told; a reference where the settings file keeps it.
    const CalendarZoneScope zone(bPredict ? Zone() : CurrentCalendarZone());
    const CTime time(typed.year, typed.month, typed.day, typed.hour, typed.minute, 0);
    CTime& replaced = bPredict ? m_timeTarget : m_timeHigh;
    m_timeSaved = replaced;
    replaced = time;
    if (m_bUseNow) {
        m_timeTarget = CTime::GetCurrentTime();
    }
    // A station has no reference to be out of order with; when it fails, it lacks the moment.
    const bool inOrder = m_pSource || !orderRule || m_timeHigh < m_timeTarget;
    if (inOrder && Compute()) {
        return TRUE;
    }
    m_bOrderError = inOrder ? FALSE : TRUE;
    replaced = m_timeSaved;
    return FALSE;
}

bool IsValidDateText(const std::string& date)
{
    Date parsed;
    return parseDate(date, &parsed);
}

std::string DateWithYearInFull(const std::string& date)
{
    Date parsed;
    if (!parseDate(date, &parsed) || parsed.year < 2000) {
        return date;
    }
    const std::size_t yearStart = date.find('/', date.find('/') + 1) + 1;
    const int writtenYear = AtoiShort(date.c_str() + yearStart);
    if (writtenYear >= 2000) {
        return date;
    }
    // Only the number is written out: what follows it stays, as it was typed.
    std::size_t yearEnd = yearStart;
    while (yearEnd < date.size() && std::isspace(static_cast<unsigned char>(date[yearEnd]))) {
        ++yearEnd;
    }
    if (yearEnd < date.size() && date[yearEnd] == '+') {
        ++yearEnd;
    }
    while (yearEnd < date.size() && std::isdigit(static_cast<unsigned char>(date[yearEnd]))) {
        ++yearEnd;
    }
    return date.substr(0, yearStart) + std::to_string(parsed.year) + date.substr(yearEnd);
}
