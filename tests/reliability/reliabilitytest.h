#pragma once

#include "app/ebbmarkapp.h"
#include "app/mainframe.h"
#include "display/ebbmarkview.h"
#include "model/tideclock.h"
#include "platform/ctime.h"
#include "support/paintcounter.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimerEvent>
#include <QtGlobal>

#include <cstdint>
#include <ctime>

// Shared pieces of the reliability tests: a clock the test moves by hand, a pinned zone, and
// the window program driven tick by tick.
namespace reliabilitytest
{

inline std::int64_t fakeNow = 0;

inline std::int64_t fakeClock()
{
    return fakeNow;
}

// Makes the present moment `now` for everything that asks CTime for it.
inline void setNow(std::int64_t now)
{
    fakeNow = now;
    CTime::SetClock(fakeClock);
}

inline void useZone(const char* zone)
{
    qputenv("TZ", zone);
    tzset();
}

// The view's refresh period, in seconds.
inline constexpr std::int64_t kTickSeconds = 59;

// One tick of the view's timer as the event loop delivers it, so that the minimised frame,
// which watches the view's timer, sees it too; then the paint it asks for, at once. What the
// window system has queued since the last tick is handled first, as the event loop would.
inline void tick(CEbbmarkView* view)
{
    QCoreApplication::processEvents();
    // The view looks at no timer id.
    QTimerEvent event(1);
    QCoreApplication::sendEvent(view, &event);
    view->repaint();
}

} // namespace reliabilitytest
