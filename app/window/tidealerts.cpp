#include "app/window/tidealerts.h"

#include "model/tideformat.h"
#include "platform/wallclockalarm.h"

#include <cmath>
#include <utility>

QString ReminderSummary(const Reminder& reminder, const QString& place)
{
    return QStringLiteral("%1: %2 water at %3")
        .arg(place, reminder.tide.high ? u"high" : u"low",
             QString::fromStdString(FormatTimeOfDayInZone(reminder.tide.time)));
}

QString SlackReminderSummary(const Reminder& reminder, const QString& place)
{
    return QStringLiteral("%1: slack water at %2")
        .arg(place, QString::fromStdString(FormatTimeOfDay(reminder.tide.time)));
}

QString LevelReminderSummary(const Reminder& reminder, const QString& place,
                             const AlertSettings& settings, HeightUnits units)
{
    return QStringLiteral("%1: the water %2 %3 at %4")
        .arg(place, settings.levelAbove ? u"rises above" : u"falls below",
             FormatLevel(settings.levelMetres, units),
             QString::fromStdString(FormatTimeOfDayInZone(reminder.tide.time)));
}

QString ReminderBody(const Reminder& reminder, CTime now, HeightUnits units)
{
    // Rounded to the nearest minute, halves away from zero: 89 seconds ahead gives 1, 90 gives 2,
    // 29 gives 0 and so "Now", and 30 seconds past gives -1.
    const long minutes =
        std::lround(static_cast<double>((reminder.tide.time - now).GetTotalSeconds()) / 60);
    QString body;
    if (minutes > 0) {
        body = minutes == 1 ? QStringLiteral("In 1 minute")
                            : QStringLiteral("In %1 minutes").arg(minutes);
    } else if (minutes == 0) {
        body = QStringLiteral("Now");
    } else {
        body = minutes == -1 ? QStringLiteral("1 minute ago")
                             : QStringLiteral("%1 minutes ago").arg(-minutes);
    }
    if (reminder.tide.level) {
        body += QStringLiteral(", ") + FormatLevel(*reminder.tide.level, units);
    }
    return body + u'.';
}

TideAlerts::TideAlerts(EventSource events, Presenter present, AlarmSetter alarm, QObject* parent)
    : QObject(parent), m_events(std::move(events)), m_present(std::move(present)),
      m_alarm(std::move(alarm))
{
    if (!m_alarm) {
        m_alarm = [this](std::optional<CTime> at) {
            if (!at) {
                if (m_wallClock) {
                    m_wallClock->Cancel();
                }
                return;
            }
            if (!m_wallClock) {
                m_wallClock = new WallClockAlarm(this);
                connect(m_wallClock, &WallClockAlarm::rang, this, &TideAlerts::Reschedule);
            }
            m_wallClock->SetAt(at->GetTime());
        };
    }
}

TideAlerts::~TideAlerts() = default;

void TideAlerts::SetSettings(const AlertSettings& settings)
{
    m_settings = settings;
    Reschedule();
}

void TideAlerts::Reschedule()
{
    if (!m_settings.any()) {
        m_alarm(std::nullopt);
        return;
    }
    const CTime now = CTime::GetCurrentTime();
    const CTime from(now.GetTime() - kReminderGrace.GetTotalSeconds());
    const std::vector<TideEvent> events = m_events(from, now + ReminderLookAhead());
    std::optional<Reminder> next = NextReminder(events, m_settings, now, m_lastShown);
    while (next && next->due <= now) {
        m_lastShown = next->tide.time;
        m_present(*next);
        next = NextReminder(events, m_settings, now, m_lastShown);
    }
    // A tide without highs and lows in sight is looked at again a day later.
    m_alarm(next ? next->due : now + CTimeSpan(1, 0, 0, 0));
}
