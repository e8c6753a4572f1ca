#pragma once

#include "platform/qtdc.h"

#include <QWidget>

class WallClockAlarm;

// The one view of the main window: the tide picture with its texts, repainted at each turn of
// the minute so that the present-moment clock moves on by itself, and at once when the wall
// clock is set or the system wakes from a suspend.
class CEbbmarkView : public QWidget
{
    Q_OBJECT

public:
    explicit CEbbmarkView(QWidget* parent = nullptr);

    // Starts the refresh timer; 0 to go on, -1 when no timer could be had (the user has been
    // told, and the view must not be used).
    int OnCreate();
    // Asks for a repaint and signals refreshTimerTicked, on which the frame brings
    // theTideClock up to date before the paint runs; a started timer is set again for the
    // next turn of the minute.
    void OnTimer(int nIDEvent);

signals:
    // Each tick of the refresh timer, after the view has asked for its paint.
    void refreshTimerTicked();

protected:
    // Starts a timer that fires once, at the next turn of the minute by CTime's clock; its id,
    // or 0 when no timer can be had.
    virtual int SetRefreshTimer();

    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    // The place, the two tide times and the direction, for screen readers; follows each paint.
    void DescribeForScreenReaders();

    // Watches for the wall clock being set, a wake from a suspend included.
    void WatchClockChanges();

    // The texts change once a minute at most; their layout is kept between paints.
    CQtTextCache m_texts;
    int m_nTimer = 0;
    WallClockAlarm* m_pClockChanges = nullptr;
};
