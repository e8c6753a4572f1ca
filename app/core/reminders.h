#pragma once

#include "app/core/alertsettings.h"
#include "app/core/tideevents.h"

#include <optional>
#include <vector>

// A reminder missed by at most this much (a suspend, the clock set forward) is still shown.
inline constexpr CTimeSpan kReminderGrace(0, 0, 15, 0);

struct Reminder {
    TideEvent tide;
    CTime due; // the tide's time less the settings' minutes
};

namespace tides
{
class Station;
}

// The starts of the windows in [from, to) when the water at `station` is below (or above) the
// settings' level, each as a high water with no height, so that NextReminder reminds of it as
// of a high water; a window already under way at `from` starts none. Throws
// tides::HarmonicsError where the station cannot predict.
std::vector<TideEvent> LevelReminderEvents(const tides::Station& station,
                                           const AlertSettings& settings, CTime from, CTime to);

// How far ahead of `now` the events must reach for NextReminder to find the next reminder.
CTimeSpan ReminderLookAhead();

// The reminder to show or wait for next: the first of `events` (in time order) of a kind the
// settings ask for, for a tide after `lastShown`, that is not more than kReminderGrace late at
// `now`. None when the settings ask for no reminder or no event qualifies.
std::optional<Reminder> NextReminder(const std::vector<TideEvent>& events,
                                     const AlertSettings& settings, CTime now, CTime lastShown);
