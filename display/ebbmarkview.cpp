#include "ebbmarkview.h"

#include "clocktexts.h"
#include "tidepicture.h"

#include "model/tideclock.h"
#include "platform/ctime.h"
#include "platform/wallclockalarm.h"

#include <QMessageBox>
#include <QPainter>
#include <QPalette>
#include <QTimerEvent>

namespace
{

constexpr std::int64_t kSecondsPerMinute = 60;

// Until the clock's next minute begins: a whole minute right at its turn. The clock counts
// whole seconds, so the tick lands within the second after the turn, never before it.
int MillisecondsToNextMinute()
{
    const std::int64_t second = CTime::GetCurrentTime().GetTime() % kSecondsPerMinute;
    return int((kSecondsPerMinute - (second + kSecondsPerMinute) % kSecondsPerMinute) * 1000);
}

// 2200-01-01 00:00:00 UTC: an instant the alarm is never meant to reach, so it rings only
// when the wall clock is set.
constexpr std::int64_t kNeverSeconds = 7'258'118'400;

} // namespace

CEbbmarkView::CEbbmarkView(QWidget* parent) : QWidget(parent)
{
    // Every paint covers the whole view, so Qt need not erase it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

int CEbbmarkView::OnCreate()
{
    m_nTimer = SetRefreshTimer();
    if (m_nTimer == 0) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("DAV:Aduzir"),
                        QStringLiteral("Not enough timers available for this window."),
                        QMessageBox::Ok, this);
        box.exec();
        return -1;
    }
    WatchClockChanges();
    return 0;
}

int CEbbmarkView::SetRefreshTimer()
{
    // Precise: a coarse timer may fire a little early, still in the minute before.
    return startTimer(MillisecondsToNextMinute(), Qt::PreciseTimer);
}

void CEbbmarkView::WatchClockChanges()
{
    if (!m_pClockChanges) {
        m_pClockChanges = new WallClockAlarm(this);
        // The minute then turns at another moment: tick now, and from there on the minute.
        connect(m_pClockChanges, &WallClockAlarm::rang, this, [this] {
            OnTimer(m_nTimer);
            WatchClockChanges();
        });
    }
    // Without it the clock still ticks each minute, and catches up at the next tick.
    m_pClockChanges->SetAt(kNeverSeconds);
}

void CEbbmarkView::OnTimer(int nIDEvent)
{
    Q_UNUSED(nIDEvent);
    // One wake-up a minute, each at the turn as the clock now reads, however late this one is.
    if (m_nTimer != 0) {
        killTimer(m_nTimer);
        m_nTimer = SetRefreshTimer();
    }
    // The frame brings the record up to date on the signal, before the paint runs; the view
    // only shows the record.
    update();
    emit refreshTimerTicked();
}

void CEbbmarkView::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    PaintClockPicture(theTideClock, painter, size(), palette(), &m_texts);
    DescribeForScreenReaders();
}

void CEbbmarkView::DescribeForScreenReaders()
{
    const ClockTextList texts = ClockTexts(theTideClock);
    const QString name = QString::fromStdString(texts[kPlaceText].text);
    const QString description =
        QStringLiteral("High tide %1, low tide %2, %3")
            .arg(QString::fromStdString(texts[kHighTideTime].text),
                 QString::fromStdString(texts[kLowTideTime].text),
                 QString::fromLatin1(TideDirection(theTideClock)).toLower());
    if (accessibleName() != name) {
        setAccessibleName(name);
    }
    if (accessibleDescription() != description) {
        setAccessibleDescription(description);
    }
}

void CEbbmarkView::timerEvent(QTimerEvent* event)
{
    QWidget::timerEvent(event);
    OnTimer(event->timerId());
}
