#pragma once

#include "display/ebbmarkview.h"

#include <QCoreApplication>
#include <QTimerEvent>

// One tick of the view's refresh timer as the event loop delivers it, then the paint it asks
// for, at once. What the window system has queued since the last tick is handled first, as
// the event loop would.
inline void TimerTick(CEbbmarkView* view)
{
    QCoreApplication::processEvents();
    // The view looks at no timer id.
    QTimerEvent event(1);
    QCoreApplication::sendEvent(view, &event);
    view->repaint();
}
