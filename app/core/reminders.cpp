#include "app/core/reminders.h"

#include "app/core/levelwindow.h"

std::vector<TideEvent> LevelReminderEvents(const tides::Station& station,
                                           const AlertSettings& settings, CTime from, CTime to)
{
    const LevelWindowRequest request{settings.levelMetres, settings.levelAbove
                                                               ? tides::LevelSide::Above
                                                               : tides::LevelSide::Below};
    std::vector<TideEvent> starts;
    // The reference high water matters only to the one-tide model.
    for (const LevelWindow& window : ComputeLevelWindows(&station, CTime(), request, from, to)) {
        if (window.start > from) {
            starts.push_back({window.start, true, std::nullopt});
        }
    }
    return starts;
}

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
