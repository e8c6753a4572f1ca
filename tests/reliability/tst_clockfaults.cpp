#include "reliabilitytest.h"
#include "support/prediction.h"

#include "../display/recordingdc.h"
#include "display/tideclockdraw.h"
#include "model/tideformat.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>

using namespace reliabilitytest;

namespace
{

// The reference of a first start with no settings file: 12/12/92 12:21 PM, here in UTC.
constexpr std::int64_t kDefaultReferenceUtc = 724162860;
constexpr std::int64_t kHalf = kHalfPeriodSeconds;
constexpr std::int64_t kHour = 3600;
constexpr std::int64_t kDay = 24 * kHour;

// What the view shows, in reading order: the place, "High Tide:", its time, the target's
// date and time, "Low Tide:", its time.
QStringList shownTexts()
{
    CRecordingDC dc;
    DrawLabels(theTideClock, &dc);
    QStringList texts;
    for (const auto& call : dc.calls) {
        texts << QString::fromStdString(call.text);
    }
    return texts;
}

enum Shown { kPlace, kHighLabel, kHighTime, kTargetDate, kTargetTime, kLowLabel, kLowTime };

// Colour of the view's picture at a point of the 875 x 570 drawing space.
QColor pictureColourAt(const QImage& picture, double x, double y)
{
    const int deviceX = int(x * picture.width() / 875);
    const int deviceY = int(y * picture.height() / 570);
    return picture.pixelColor(deviceX, deviceY).toRgb();
}

// The water of the recorded prediction, and nothing but background just above it. Water
// lower than y = 556 hides behind the picture's frame.
bool pictureShowsWaterAt(const QImage& picture, double surfaceY)
{
    const bool hidden = surfaceY >= 556;
    return (hidden || pictureColourAt(picture, 40, surfaceY + 4) == QColor(0, 0, 255)) &&
           pictureColourAt(picture, 40, surfaceY - 8) != QColor(0, 0, 255);
}

// "h:mm AM" of a time given as seconds of the local day, worked out here by hand.
QString dialText(std::int64_t secondsOfDay)
{
    const int hour = int(secondsOfDay / kHour);
    const int minute = int(secondsOfDay % kHour / 60);
    const int dial = hour % 12 == 0 ? 12 : hour % 12;
    return QStringLiteral("%1:%2 %3")
        .arg(dial)
        .arg(minute, 2, 10, QLatin1Char('0'))
        .arg(hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

} // namespace

class TestClockFaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void clockBackwardsPredictsBackwards_data();
    void clockBackwardsPredictsBackwards();
    void clockJumpsForwardByYears_data();
    void clockJumpsForwardByYears();
    void daylightSavingChangeDuringRun_data();
    void daylightSavingChangeDuringRun();
    void referenceBeforeTheEpoch();

private:
    // Opens the window program with the present moment at `now`.
    CEbbmarkView* start(std::int64_t now);

    QTemporaryDir m_config;
    PaintCounter m_paints;
    const ZoneGuard m_zone{"UTC"};
    std::optional<FakeClock> m_clock;
};

void TestClockFaults::initTestCase()
{
    QVERIFY(m_config.isValid());
    qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
}

void TestClockFaults::cleanup()
{
    theApp.ExitInstance();
    m_clock.reset();
    QFile::remove(DefaultProfilePath());
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

CEbbmarkView* TestClockFaults::start(std::int64_t now)
{
    m_clock.emplace(now);
    theApp.InitInstance();
    if (!theApp.m_pMainWnd) {
        return nullptr;
    }
    // Until then the window has nothing to paint on.
    if (!QTest::qWaitForWindowExposed(theApp.m_pMainWnd)) {
        return nullptr;
    }
    CEbbmarkView* view = theApp.m_pMainWnd->GetActiveView();
    view->installEventFilter(&m_paints);
    TimerTick(view);
    return view;
}

void TestClockFaults::clockBackwardsPredictsBackwards_data()
{
    QTest::addColumn<qint64>("now");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("time");
    QTest::addColumn<bool>("predicted");

    const qint64 reference = kDefaultReferenceUtc;
    QTest::newRow("one second before the reference") << reference - 1 << "12-12-1992"
                                                     << "12:20 PM" << true;
    QTest::newRow("the reference itself") << reference << "12-12-1992"
                                          << "12:21 PM" << true;
    QTest::newRow("a year back") << reference - 365 * kDay << "12-13-1991"
                                 << "12:21 PM" << true;
    QTest::newRow("one second before 1970") << qint64(-1) << "12-31-1969"
                                            << "11:59 PM" << true;
    QTest::newRow("1901") << qint64(-2177452800) << "1-1-1901"
                          << "12:00 AM" << true;
    QTest::newRow("year 1") << qint64(-62135596800) << "1-1-1"
                            << "12:00 AM" << true;
    // No calendar reaches this far: the last prediction stays, the texts are left out rather
    // than made up.
    QTest::newRow("the earliest count") << std::numeric_limits<qint64>::min() << ""
                                        << "" << false;
}

// The one-tide model is periodic: a clock set back before the reference is predicted as a
// whole number of tides later would be, moved back by as many tides.
void TestClockFaults::clockBackwardsPredictsBackwards()
{
    QFETCH(qint64, now);
    QFETCH(QString, date);
    QFETCH(QString, time);
    QFETCH(bool, predicted);

    const std::int64_t running = kDefaultReferenceUtc + 10 * kHour;
    CEbbmarkView* view = start(running);
    QVERIFY(view);
    QCOMPARE(theTideClock.m_timeHigh.GetTime(), kDefaultReferenceUtc);
    const Prediction last = predictionOf(theTideClock);
    QVERIFY(pictureShowsWaterAt(view->grab().toImage(), last.waterY));

    m_clock->Set(now);
    const int paintsBefore = m_paints.paints;
    TimerTick(view);

    QCOMPARE(m_paints.paints, paintsBefore + 1);
    QCOMPARE(theTideClock.Compute(), predicted ? TRUE : FALSE);
    QCOMPARE(theTideClock.m_timeTarget.GetTime(), now);
    const QStringList texts = shownTexts();
    QCOMPARE(texts[kTargetDate], date);
    QCOMPARE(texts[kTargetTime], time);
    if (!predicted) {
        QCOMPARE(predictionOf(theTideClock), last);
    } else {
        constexpr qint64 kTide = 2 * kHalfPeriodSeconds;
        const qint64 tides = (kDefaultReferenceUtc - now) / kTide + 1;
        CTideClock later;
        later.m_timeHigh = theTideClock.m_timeHigh;
        later.m_bUseNow = FALSE;
        later.m_timeTarget = CTime(now + tides * kTide);
        QCOMPARE(later.Compute(), TRUE);
        const CTimeSpan back(tides * kTide);
        QCOMPARE(theTideClock.m_timeNextHigh,
                 later.m_timeNextHigh + CTimeSpan(-back.GetTotalSeconds()));
        QCOMPARE(theTideClock.m_timeNextLow,
                 later.m_timeNextLow + CTimeSpan(-back.GetTotalSeconds()));
        QCOMPARE(theTideClock.m_bRising, later.m_bRising);
        QCOMPARE(theTideClock.m_dWaterY, later.m_dWaterY);
        QVERIFY(theTideClock.m_timeNextHigh.GetTime() > now);
        QVERIFY(theTideClock.m_timeNextLow.GetTime() > now);
    }
    QVERIFY(pictureShowsWaterAt(view->grab().toImage(), theTideClock.m_dWaterY));

    // The clock comes right again: the prediction follows it at the next tick.
    m_clock->Set(running + kTickSeconds);
    TimerTick(view);
    QCOMPARE(theTideClock.m_timeTarget.GetTime(), running + kTickSeconds);
    QCOMPARE(theTideClock.m_timeNextHigh, last.nextHigh);
    QVERIFY(std::abs(theTideClock.m_dWaterX - last.waterX) <= 2);
}

void TestClockFaults::clockJumpsForwardByYears_data()
{
    // The clock lands `offset` seconds into the half-period that begins `halfPeriods` after
    // the reference; an even count is a high tide, so falling, an odd one a low tide.
    QTest::addColumn<qint64>("halfPeriods");
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<int>("year");
    QTest::addColumn<bool>("rising");
    QTest::addColumn<int>("progress");

    struct Span {
        const char* name;
        qint64 halfPeriods; // even
        int year;
    };
    // 30 and 100 years after 1992, and the first days past the end of 32-bit time in 2038.
    const Span spans[] = {
        {"30 years", 42358, 2022}, {"2038", 63684, 2038}, {"100 years", 141196, 2092}};
    struct Phase {
        const char* name;
        qint64 offset;
        int progress;
    };
    const Phase phases[] = {
        {"at the extreme", 0, 0},
        {"a second after it", 1, 0},
        {"halfway", kHalf / 2, 187},
        {"a second before the next", kHalf - 1, 374},
    };
    for (const Span& span : spans) {
        for (const Phase& phase : phases) {
            for (const bool rising : {false, true}) {
                QTest::addRow("%s, %s, %s", span.name, rising ? "low" : "high", phase.name)
                    << span.halfPeriods + (rising ? 1 : 0) << phase.offset << span.year << rising
                    << phase.progress;
            }
        }
    }
}

void TestClockFaults::clockJumpsForwardByYears()
{
    QFETCH(qint64, halfPeriods);
    QFETCH(qint64, offset);
    QFETCH(int, year);
    QFETCH(bool, rising);
    QFETCH(int, progress);

    CEbbmarkView* view = start(kDefaultReferenceUtc + kHour);
    QVERIFY(view);
    const std::int64_t now = kDefaultReferenceUtc + halfPeriods * kHalf + offset;
    m_clock->Set(now);
    TimerTick(view);

    QCOMPARE(theTideClock.Compute(), TRUE);
    QCOMPARE(theTideClock.m_timeTarget.GetTime(), now);
    QCOMPARE(theTideClock.m_bRising, BOOL(rising));
    // The next extreme ends the current half-period, a whole number of them after the
    // reference, and the other one follows a half-period later.
    const std::int64_t nextExtreme = kDefaultReferenceUtc + (halfPeriods + 1) * kHalf;
    const CTime nextHigh = theTideClock.m_timeNextHigh;
    const CTime nextLow = theTideClock.m_timeNextLow;
    QCOMPARE((rising ? nextHigh : nextLow).GetTime(), nextExtreme);
    QCOMPARE((rising ? nextLow : nextHigh).GetTime(), nextExtreme + kHalf);
    const double x = theTideClock.m_dWaterX;
    const double y = theTideClock.m_dWaterY;
    QCOMPARE(x + y, 822.0);
    QCOMPARE(rising ? x - 260 : 635 - x, double(progress));
    QVERIFY(progress >= 0 && progress <= 374);

    static const QRegularExpression timeText(QStringLiteral("^(1[0-2]|[1-9]):[0-5][0-9] [AP]M$"));
    const QStringList texts = shownTexts();
    for (const int shown : {kHighTime, kTargetTime, kLowTime}) {
        QVERIFY2(timeText.match(texts[shown]).hasMatch(), qPrintable(texts[shown]));
    }
    QVERIFY2(texts[kTargetDate].endsWith(QStringLiteral("-%1").arg(year)),
             qPrintable(texts[kTargetDate]));
    QCOMPARE(texts[kTargetTime], dialText(now % kDay));
    // The tides to the nearest minute, as every view shows them.
    QCOMPARE(texts[kHighTime], dialText(NearestMinute(nextHigh).GetTime() % kDay));
    QCOMPARE(texts[kLowTime], dialText(NearestMinute(nextLow).GetTime() % kDay));
    QVERIFY(pictureShowsWaterAt(view->grab().toImage(), y));
}

void TestClockFaults::daylightSavingChangeDuringRun_data()
{
    // The run starts at 1:00 AM local time on the day of the change and lasts two hours of
    // the wall clock, one tick a minute.
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("changeAt");
    QTest::addColumn<int>("hoursWestBefore");
    QTest::addColumn<int>("hoursWestAfter");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QStringList>("dial");

    QStringList forward;
    QStringList back;
    for (int minute = 0; minute < 60; ++minute) {
        forward << dialText(kHour + minute * 60);
        back << dialText(kHour + minute * 60);
    }
    for (int minute = 0; minute < 60; ++minute) {
        forward << dialText(3 * kHour + minute * 60);
        back << dialText(kHour + minute * 60);
    }
    // 2024-03-10 01:00 PST is 09:00 UTC, the change at 10:00 UTC; 2024-11-03 01:00 PDT is
    // 08:00 UTC, the change at 09:00 UTC.
    QTest::newRow("spring forward")
        << qint64(1710061200) << qint64(1710064800) << 8 << 7 << "3-10-2024" << forward;
    QTest::newRow("fall back") << qint64(1730620800) << qint64(1730624400) << 7 << 8 << "11-3-2024"
                               << back;
}

void TestClockFaults::daylightSavingChangeDuringRun()
{
    QFETCH(qint64, start);
    QFETCH(qint64, changeAt);
    QFETCH(int, hoursWestBefore);
    QFETCH(int, hoursWestAfter);
    QFETCH(QString, date);
    QFETCH(QStringList, dial);

    const ZoneGuard zoneGuard("America/Los_Angeles");
    CEbbmarkView* view = this->start(start);
    QVERIFY(view);
    // 12/12/92 12:21 PM Pacific Standard Time.
    QCOMPARE(theTideClock.m_timeHigh.GetTime(), kDefaultReferenceUtc + 8 * kHour);

    // A tide's time as the local clock shows it: UTC less 7 hours in summer, 8 in winter.
    auto localDial = [=](std::int64_t utc) {
        const int hoursWest = utc < changeAt ? hoursWestBefore : hoursWestAfter;
        return dialText((utc - hoursWest * kHour) % kDay);
    };

    double lastX = theTideClock.m_dWaterX;
    for (int minute = 0; minute < dial.size(); ++minute) {
        const std::int64_t now = start + minute * 60;
        m_clock->Set(now);
        TimerTick(view);
        const QStringList texts = shownTexts();
        QCOMPARE(texts[kTargetTime], dial[minute]);
        QCOMPARE(texts[kTargetDate], date);
        QCOMPARE(texts[kHighTime], localDial(NearestMinute(theTideClock.m_timeNextHigh).GetTime()));
        QCOMPARE(texts[kLowTime], localDial(NearestMinute(theTideClock.m_timeNextLow).GetTime()));
        // Absolute seconds: the water keeps its pace through the change.
        QVERIFY2(std::abs(theTideClock.m_dWaterX - lastX) <= 2,
                 qPrintable(QStringLiteral("%1 to %2").arg(lastX).arg(theTideClock.m_dWaterX)));
        lastX = theTideClock.m_dWaterX;
    }
}

void TestClockFaults::referenceBeforeTheEpoch()
{
    // Midnight of 1/1/70 east of Greenwich is a negative count of seconds.
    const ZoneGuard zoneGuard("Asia/Tokyo");
    {
        CProfile profile(DefaultProfilePath());
        QVERIFY(profile.WriteProfileString("Ondavel", "Date", "1/1/70"));
        QVERIFY(profile.WriteProfileString("Ondavel", "Time", "12:00"));
        QVERIFY(profile.WriteProfileString("Ondavel", "AMPM", "0"));
    }
    // 1:30 AM local time, still before the epoch: falling from the reference.
    CEbbmarkView* view = start(-32400 + 5400);
    QVERIFY(view);
    QCOMPARE(theTideClock.m_timeHigh.GetTime(), -32400);
    QCOMPARE(theTideClock.m_bRising, BOOL(FALSE));
    QCOMPARE(theTideClock.m_timeNextLow.GetTime(), -32400 + kHalf);
    const QStringList texts = shownTexts();
    QCOMPARE(texts[kTargetDate], QStringLiteral("1-1-1970"));
    QCOMPARE(texts[kTargetTime], QStringLiteral("1:30 AM"));
    // 6:12:30 AM, to the nearest minute.
    QCOMPARE(texts[kLowTime], QStringLiteral("6:13 AM"));
    QCOMPARE(texts[kHighTime], QStringLiteral("12:25 PM"));
}

QTEST_MAIN(TestClockFaults)
#include "tst_clockfaults.moc"
