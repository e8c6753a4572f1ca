#pragma once

#include "platform/ctime.h"

#include <QTimeZone>

#include <set>
#include <string>

// The calendar of a station's zone (an IANA name such as "America/New_York"), as Qt's
// time-zone database gives it; UTC for a name it does not know, as the C library takes one.
class StationCalendarZone final : public CalendarZone
{
public:
    explicit StationCalendarZone(const std::string& zoneName);

    bool Fields(std::int64_t seconds, std::tm* fields) const override;
    // Hours, minutes and seconds within their ranges, as a checked entry has them.
    std::int64_t Instant(const std::tm& fields) const override;
    std::string Name() const override;

private:
    QTimeZone m_zone;
    // The abbreviations tm_zone points to ("PST", "PDT"), kept as long as the zone.
    mutable std::set<std::string> m_abbreviations;
};
