#include "app/core/stationzone.h"

#include <QByteArray>
#include <QDateTime>

StationCalendarZone::StationCalendarZone(const std::string& zoneName)
    : m_zone(QByteArray::fromStdString(zoneName))
{
    if (!m_zone.isValid()) {
        m_zone = QTimeZone::utc();
    }
}

bool StationCalendarZone::Fields(std::int64_t seconds, std::tm* fields) const
{
    const QDateTime moment = QDateTime::fromSecsSinceEpoch(seconds, m_zone);
    if (!moment.isValid()) {
        return false;
    }
    const QDate date = moment.date();
    const QTime time = moment.time();
    *fields = std::tm{};
    fields->tm_year = date.year() - 1900;
    fields->tm_mon = date.month() - 1;
    fields->tm_mday = date.day();
    fields->tm_hour = time.hour();
    fields->tm_min = time.minute();
    fields->tm_sec = time.second();
    fields->tm_wday = date.dayOfWeek() % 7;
    fields->tm_yday = date.dayOfYear() - 1;
    fields->tm_isdst = m_zone.isDaylightTime(moment) ? 1 : 0;
    fields->tm_gmtoff = moment.offsetFromUtc();
    fields->tm_zone =
        m_abbreviations.insert(m_zone.abbreviation(moment).toStdString()).first->c_str();
    return true;
}

std::string StationCalendarZone::Name() const
{
    return m_zone.id().toStdString();
}

std::int64_t StationCalendarZone::Instant(const std::tm& fields) const
{
    // Days past the month's end carry over as mktime carries them; a time in a gap of the
    // zone's clocks moves forward over it.
    const QDate date =
        QDate(fields.tm_year + 1900, fields.tm_mon + 1, 1).addDays(fields.tm_mday - 1);
    return QDateTime(date, QTime(fields.tm_hour, fields.tm_min, fields.tm_sec), m_zone)
        .toSecsSinceEpoch();
}
