#pragma once

#include "app/core/alertsettings.h"
#include "app/core/heightunits.h"
#include "app/core/reminders.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class WallClockAlarm;

// The reminder's texts: "DEEP RUN: high water at 3:22 PM" and "In 30 minutes, 2.31 m.", the
// height in the user's units.
QString ReminderSummary(const Reminder& reminder, const QString& place);
QString ReminderBody(const Reminder& reminder, CTime now, HeightUnits units);
// "Deception Pass (Narrows: slack water at 9:59 AM", for a reminder before slack.
QString SlackReminderSummary(const Reminder& reminder, const QString& place);
// "DEEP RUN: the water falls below 1.20 m at 9:41 AM" (or "rises above"), for a reminder
// before the water passes the settings' level.
QString LevelReminderSummary(const Reminder& reminder, const QString& place,
                             const AlertSettings& settings, HeightUnits units);

// Shows each reminder the settings ask for once, at its time, with one alarm set for the next
// one and nothing else running in between. The alarm rings on the wall clock, so a reminder
// slept through in a suspend, or jumped over by a change of the clock, is shown late if it is
// at most kReminderGrace late, and dropped if older.
class TideAlerts : public QObject
{
    Q_OBJECT

public:
    // The high and low waters in [from, to) of the tide the clock shows.
    using EventSource = std::function<std::vector<TideEvent>(CTime from, CTime to)>;
    using Presenter = std::function<void(const Reminder&)>;
    // Sets the one alarm at an instant, or clears it (none); it then calls Reschedule().
    using AlarmSetter = std::function<void(std::optional<CTime>)>;

    // Without an alarm setter, the alarm is the wall clock's.
    TideAlerts(EventSource events, Presenter present, AlarmSetter alarm = {},
               QObject* parent = nullptr);
    ~TideAlerts() override;

    const AlertSettings& Settings() const { return m_settings; }
    void SetSettings(const AlertSettings& settings);
    // Shows what is due, then sets the alarm for the next reminder: after the alarm, a change
    // of settings or of the tide.
    void Reschedule();

private:
    EventSource m_events;
    Presenter m_present;
    AlarmSetter m_alarm;
    WallClockAlarm* m_wallClock = nullptr;
    AlertSettings m_settings;
    CTime m_lastShown; // the tide of the last reminder shown; none is shown twice
};
