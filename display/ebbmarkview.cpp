#include "ebbmarkview.h"

#include "clocktexts.h"
#include "tidepicture.h"

#include "model/tideclock.h"

#include <QMessageBox>
#include <QPainter>
#include <QPalette>
#include <QTimerEvent>

namespace
{

// 59 seconds, not 60, so that no minute of the clock is skipped.
constexpr int kRefreshPeriodMs = 59000;

} // namespace

CEbbmarkView::CEbbmarkView(QWidget* parent) : QWidget(parent)
{
    // Every paint covers the whole view, so Qt need not erase it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

int CEbbmarkView::OnCreate()
{
    if (SetRefreshTimer() == 0) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("DAV:Aduzir"),
                        QStringLiteral("Not enough timers available for this window."),
                        QMessageBox::Ok, this);
        box.exec();
        return -1;
    }
    return 0;
}

int CEbbmarkView::SetRefreshTimer()
{
    return startTimer(kRefreshPeriodMs);
}

void CEbbmarkView::OnTimer(int nIDEvent)
{
    Q_UNUSED(nIDEvent);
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
