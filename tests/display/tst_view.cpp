#include "displaytest.h"
#include "support/fakeclock.h"
#include "support/modalanswers.h"
#include "support/paintcounter.h"
#include "support/viewtick.h"
#include "support/viewwithouttimer.h"

#include "display/ebbmarkview.h"
#include "model/tideclock.h"
#include "platform/wallclockalarm.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QImage>
#include <QMessageBox>
#include <QPalette>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTimerEvent>

#include <memory>
#include <tuple>

using namespace displaytest;

namespace
{

QColor colourAt(const QImage& image, int x, int y)
{
    return image.pixelColor(x, y).toRgb();
}

} // namespace

class TestView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void createStartsTheRefreshTimer();
    void ticksLandOnTheMinute_data();
    void ticksLandOnTheMinute();
    void clockSetTicksAtOnce();
    void noTimerRefusesTheView();
    void eachTimerRepaints();
    void everyPaintClearsToTheBase();
    void screenReadersHearTheTide();
    void textsPairWithTheBase_data();
    void textsPairWithTheBase();

private:
    const ZoneGuard m_zone{"UTC"};
};

void TestView::init()
{
    highWater();
}

void TestView::cleanup()
{
    theTideClock.Reset();
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

namespace
{

// The view's one timer, by the milliseconds it is set for; -1 unless there is exactly one.
int refreshInterval(CEbbmarkView& view)
{
    const auto timers = QAbstractEventDispatcher::instance()->registeredTimers(&view);
    return timers.size() == 1 ? timers[0].interval : -1;
}

} // namespace

void TestView::createStartsTheRefreshTimer()
{
    const FakeClock clock(CTime(2027, 1, 5, 2, 31, 41));
    CEbbmarkView view;
    QCOMPARE(view.OnCreate(), 0);
    const auto timers = QAbstractEventDispatcher::instance()->registeredTimers(&view);
    QCOMPARE(timers.size(), 1);
    QCOMPARE(timers[0].timerId, 1);
    // Precise: a coarse timer may fire early, still in the minute before.
    QCOMPARE(timers[0].timerType, Qt::PreciseTimer);
    // Nothing else wakes the view: the wall clock's alarm rings only when the clock is set.
    QVERIFY(view.findChild<WallClockAlarm*>());
}

void TestView::ticksLandOnTheMinute_data()
{
    QTest::addColumn<int>("second");     // of the minute the view starts in
    QTest::addColumn<int>("firstDelay"); // until the first tick, in milliseconds
    QTest::addColumn<int>("lateBy");     // the second tick's lateness, in seconds
    QTest::newRow("started at 02:31:41: first tick at 02:32:00") << 41 << 19000 << 0;
    QTest::newRow("started on the turn: a whole minute") << 0 << 60000 << 0;
    QTest::newRow("started a second before the turn") << 59 << 1000 << 0;
    QTest::newRow("started at 02:31:30, a tick 7 s late") << 30 << 30000 << 7;
    QTest::newRow("a tick 59 s late still lands the next on the turn") << 41 << 19000 << 59;
}

void TestView::ticksLandOnTheMinute()
{
    QFETCH(int, second);
    QFETCH(int, firstDelay);
    QFETCH(int, lateBy);
    FakeClock clock(CTime(2027, 1, 5, 2, 31, second));
    CEbbmarkView view;
    QCOMPARE(view.OnCreate(), 0);
    QCOMPARE(refreshInterval(view), firstDelay);

    // The tick at the turn sets the next one a whole minute on.
    clock.Advance(firstDelay / 1000);
    TimerTick(&view);
    QCOMPARE(refreshInterval(view), 60000);
    // A tick that comes late sets the next one at the following turn, not a minute after it.
    clock.Advance(60 + lateBy);
    TimerTick(&view);
    QCOMPARE(refreshInterval(view), (60 - lateBy) * 1000);
}

void TestView::clockSetTicksAtOnce()
{
    FakeClock clock(CTime(2027, 1, 5, 2, 31, 41));
    CEbbmarkView view;
    QCOMPARE(view.OnCreate(), 0);
    QSignalSpy ticks(&view, &CEbbmarkView::refreshTimerTicked);
    auto* alarm = view.findChild<WallClockAlarm*>();
    QVERIFY(alarm);

    // The clock set forward (or a wake from a suspend) three hours and nine seconds: a tick at
    // once, and the next at the turn of the minute as the clock now reads.
    clock.Advance(3 * 3600 + 9);
    emit alarm->rang();
    QCOMPARE(ticks.size(), 1);
    QCOMPARE(refreshInterval(view), 10000);
    // Set back: the same.
    clock.Advance(-2 * 3600 + 25);
    emit alarm->rang();
    QCOMPARE(ticks.size(), 2);
    QCOMPARE(refreshInterval(view), 45000);
}

void TestView::noTimerRefusesTheView()
{
    ViewWithoutTimer view;
    ModalAnswers modals;
    ShownBox seen;
    modals.ExpectBox([&seen](const ShownBox& shown) { seen = shown; });

    QCOMPARE(view.OnCreate(), -1);

    QCOMPARE(modals.Pending(), qsizetype(0));
    QCOMPARE(modals.Unexpected(), QStringList());
    QCOMPARE(seen.caption, QStringLiteral("DAV:Aduzir"));
    QCOMPARE(seen.text, QStringLiteral("Not enough timers available for this window."));
    QCOMPARE(seen.icon, QMessageBox::Warning);
    QCOMPARE(seen.buttons, 1);
    QCOMPARE(seen.owner, &view);
    QVERIFY(QAbstractEventDispatcher::instance()->registeredTimers(&view).isEmpty());
}

void TestView::eachTimerRepaints()
{
    CEbbmarkView view;
    view.resize(875, 570);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCoreApplication::processEvents();
    PaintCounter counter;
    view.installEventFilter(&counter);
    QSignalSpy ticks(&view, &CEbbmarkView::refreshTimerTicked);

    for (int tick = 1; tick <= 3; ++tick) {
        // Each tick asks for a paint and says so; the record is the frame's to bring up to
        // date on the signal, and the view leaves it as it is.
        predictAfterReference(1 + (tick % 2) * kHalfPeriod);
        theTideClock.m_timeTarget = kReference + CTimeSpan(1 + ((tick + 1) % 2) * kHalfPeriod);
        view.OnTimer(1);
        QCOMPARE(theTideClock.m_dWaterY, tick % 2 ? 562.0 : 187.0);
        QCOMPARE(theTideClock.m_strPlace, std::string("Deep Run"));
        QTRY_COMPARE(counter.paints, tick);
        QCOMPARE(ticks.size(), tick);
    }
    // The timer's own event takes the same way.
    QTimerEvent event(1);
    QCoreApplication::sendEvent(&view, &event);
    QTRY_COMPARE(counter.paints, 4);
    QCOMPARE(ticks.size(), 4);
}

void TestView::everyPaintClearsToTheBase()
{
    // The system window colour, not the dialog grey of QPalette::Window.
    const QColor base(10, 200, 30);
    CEbbmarkView view;
    QPalette palette = view.palette();
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::Window, QColor(128, 128, 128));
    view.setPalette(palette);
    view.resize(875, 570);
    QImage screen(view.size(), QImage::Format_RGB32);
    screen.fill(Qt::black);

    // A falling tide after a high one: nothing of the first water may stay above the second.
    view.render(&screen, QPoint(), QRegion(), QWidget::DrawChildren);
    QCOMPARE(colourAt(screen, 50, 300), QColor(0, 0, 255));
    lowWater();
    view.render(&screen, QPoint(), QRegion(), QWidget::DrawChildren);

    QCOMPARE(colourAt(screen, 50, 300), base);
    QCOMPARE(colourAt(screen, 50, 565), QColor(255, 0, 0));
    // Nor of the old arrow where the new one does not reach.
    QCOMPARE(colourAt(screen, 140, 105), base);
    QCOMPARE(colourAt(screen, 140, 95), QColor(255, 0, 0));
}

void TestView::screenReadersHearTheTide()
{
    CEbbmarkView view;
    view.resize(875, 570);
    QImage screen(view.size(), QImage::Format_RGB32);

    view.render(&screen, QPoint(), QRegion(), QWidget::DrawChildren);
    QCOMPARE(view.accessibleName(), QStringLiteral("DEEP RUN"));
    QCOMPARE(view.accessibleDescription(),
             QStringLiteral("High tide 10:10 PM, low tide 3:58 PM, falling"));

    lowWater();
    view.render(&screen, QPoint(), QRegion(), QWidget::DrawChildren);
    QCOMPARE(view.accessibleDescription(),
             QStringLiteral("High tide 10:10 PM, low tide 4:23 AM, rising"));
}

void TestView::textsPairWithTheBase_data()
{
    QTest::addColumn<QColor>("base");
    QTest::addColumn<QColor>("text");
    QTest::newRow("light theme: black on white") << QColor(Qt::white) << QColor(Qt::black);
    QTest::newRow("dark theme: light on dark") << QColor(36, 36, 36) << QColor(238, 238, 236);
}

void TestView::textsPairWithTheBase()
{
    QFETCH(QColor, base);
    QFETCH(QColor, text);
    CEbbmarkView view;
    QPalette palette = view.palette();
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::Text, text);
    // Neither the dialogs' grey nor their text colour may reach the view.
    palette.setColor(QPalette::Window, QColor(128, 128, 128));
    palette.setColor(QPalette::WindowText, QColor(0, 128, 0));
    view.setPalette(palette);
    view.resize(875, 570);
    QImage screen(view.size(), QImage::Format_RGB32);
    view.render(&screen, QPoint(), QRegion(), QWidget::DrawChildren);

    // Each text from its top left corner. The place and the high tide on the sky: their
    // letters' full strokes are the text colour, and every pixel lies between the two colours.
    // The target's date and time and the low tide on the sand are black on every theme, as
    // the sand keeps its colour.
    const QColor sand(255, 255, 122);
    const QColor black(Qt::black);
    for (const auto& [area, ink, paper] : {
             std::tuple{QRect(312, 25, 60, 20), text, base},
             std::tuple{QRect(320, 130, 60, 20), text, base},
             std::tuple{QRect(600, 130, 60, 20), text, base},
             std::tuple{QRect(555, 312, 60, 20), black, sand},
             std::tuple{QRect(555, 365, 60, 20), black, sand},
             std::tuple{QRect(320, 508, 60, 20), black, sand},
             std::tuple{QRect(600, 508, 60, 20), black, sand},
         }) {
        int strokes = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor pixel = colourAt(screen, x, y);
                strokes += pixel == ink;
                QVERIFY2(qAbs(qGray(pixel.rgb()) - qGray(ink.rgb())) <=
                             qAbs(qGray(paper.rgb()) - qGray(ink.rgb())),
                         qPrintable(pixel.name()));
            }
        }
        QVERIFY(strokes > 10);
    }
}

QTEST_MAIN(TestView)
#include "tst_view.moc"
