#pragma once

#include <QObject>

#include <cstdint>

class QSocketNotifier;

// Rings once when the system's wall clock reaches a given instant, and whenever the wall
// clock is set meanwhile. Unlike a Qt timer, which counts time the system is awake, it rings
// on waking from a suspend that slept past the instant. Nothing wakes the process before.
class WallClockAlarm : public QObject
{
    Q_OBJECT

public:
    explicit WallClockAlarm(QObject* parent = nullptr);
    ~WallClockAlarm() override;

    // Seconds since 1970-01-01 00:00:00 UTC; an instant already past rings at once. Replaces
    // the one set before. False when the system gives no alarm.
    bool SetAt(std::int64_t seconds);
    void Cancel();

signals:
    // The instant came, or the wall clock was set: look at the clock again.
    void rang();

private:
    void OnReadable();

    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
};
