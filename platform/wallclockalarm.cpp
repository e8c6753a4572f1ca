#include "platform/wallclockalarm.h"

#include <QSocketNotifier>

#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>

WallClockAlarm::WallClockAlarm(QObject* parent) : QObject(parent) {}

WallClockAlarm::~WallClockAlarm()
{
    delete m_notifier;
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

bool WallClockAlarm::SetAt(std::int64_t seconds)
{
    if (m_fd < 0) {
        m_fd = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
        if (m_fd < 0) {
            return false;
        }
        m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read);
        connect(m_notifier, &QSocketNotifier::activated, this, &WallClockAlarm::OnReadable);
    }
    itimerspec when{};
    // Zero would disarm the timer; an instant at or before the epoch is long past anyway.
    when.it_value.tv_sec = static_cast<time_t>(seconds > 0 ? seconds : 1);
    // Cancelled on a change of the wall clock, which the read then reports.
    if (::timerfd_settime(m_fd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &when, nullptr) != 0) {
        return false;
    }
    m_notifier->setEnabled(true);
    return true;
}

void WallClockAlarm::Cancel()
{
    if (m_fd < 0) {
        return;
    }
    const itimerspec never{};
    ::timerfd_settime(m_fd, 0, &never, nullptr);
    m_notifier->setEnabled(false);
}

void WallClockAlarm::OnReadable()
{
    std::uint64_t expirations = 0;
    const ssize_t got = ::read(m_fd, &expirations, sizeof expirations);
    if (got < 0 && errno == EAGAIN) {
        return;
    }
    // Rung, or cancelled by a change of the clock (ECANCELED): either way, no longer armed.
    m_notifier->setEnabled(false);
    emit rang();
}
