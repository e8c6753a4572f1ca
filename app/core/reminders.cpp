#include "app/core/reminders.h"

CTimeSpan ReminderLookAhead()
{
    // The longest reminder plus two days: more than a station's longest gap between highs.
    return CTimeSpan(2, 0, AlertSettings::kMaxMinutes, 0);
}

std::optional<Reminder> NextReminder(const std::vector<TideEvent>& events,
                                     const AlertSettings& settings, CTime now, CTime lastShown)
{
    const CTimeSpan ahead(0, 0, settings.minutes, 0);
    for (const TideEvent& event : events) {
        if (event.time <= lastShown || !(event.high ? settings.beforeHigh : settings.beforeLow)) {
            continue;
        }
        const CTime due(event.time.GetTime() - ahead.GetTotalSeconds());
        if (due + kReminderGrace >= now) {
            return Reminder{event, due};
        }
    }
    return std::nullopt;
}
