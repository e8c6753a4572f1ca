#include "modeltest.h"

#include "model/tideclock.h"
#include "model/tideformat.h"
#include "platform/gdi.h"

#include <QTest>

#include <cmath>
#include <memory>

using namespace modeltest;

namespace
{

// A reference high tide with nothing special about it: 1993-01-02 00:00:00 UTC.
constexpr CTime kReference{725932800};

// Test data columns hold qint64, which is not the same type as std::int64_t here.
constexpr qint64 kHalf = kHalfPeriodSeconds;

// Returns qint64 so that the result can be streamed straight into a qint64 column, where Qt Test
// insists on the exact type. For example, span(6, 12, 30) is 6 * 3600 + 12 * 60 + 30 = 22350.
constexpr qint64 span(int hours, int minutes, int seconds)
{
    return CTimeSpan(0, hours, minutes, seconds).GetTotalSeconds();
}

// The extremes fall on whole multiples of the half-period, to the second.
static_assert(span(6, 12, 30) == kHalf);
static_assert(span(12, 25, 0) == 2 * kHalf);
static_assert(span(18, 37, 30) == 3 * kHalf);

// A real station's stand-in: the same tide for every moment before its end.
class FixedSource : public TideSource
{
public:
    explicit FixedSource(CTime end) : m_end(end) {}

    // The target must be settled before this is called, because both the refusal and the two tides
    // are worked out from it. Results go directly into the clock's own fields.
    bool Predict(CTideClock& clock) const override
    {
        // The end itself is already out of range. Returning before anything is written means a
        // refusal leaves no half-made prediction behind.
        if (clock.m_timeTarget >= m_end) {
            return false;
        }
        // The high and the low are 6 h apart here, not 6 h 12 min 30 s, so a result from the
        // half-period arithmetic cannot pass for one from this source.
        clock.m_timeNextHigh = clock.m_timeTarget + CTimeSpan(3600);
        clock.m_timeNextLow = clock.m_timeTarget + CTimeSpan(7 * 3600);
        clock.m_bRising = TRUE;
        // A point on the same slope as the model's own, since 447 + 375 = 822.
        clock.m_dWaterX = 447;
        clock.m_dWaterY = 375;
        return true;
    }

private:
    CTime m_end;
};

} // namespace

// Qt Test runs the slots in the order declared and calls each one once per row of its _data
// partner, where there is one. The tests build their own clocks, so m_zone is the only state they
// share.
class TestTideClock : public QObject
{
    Q_OBJECT

private slots:
    void constructorState_data();
    void constructorState();
    void destructorDeletesWaterBrush();
    void compute_data();
    void compute();
    void workedExample();
    void targetNotLater_data();
    void targetNotLater();
    void waterlineFollowsRuleOfTwelfths_data();
    void waterlineFollowsRuleOfTwelfths();
    void daylightSavingChange_data();
    void daylightSavingChange();
    void followsASource();
    void sourceWithoutPredictionRefuses();

private:
    // Local times built from calendar fields depend on the zone, so it is fixed for the life of
    // the test object. Tests that need another zone put a local ZoneGuard on top of this one.
    const ZoneGuard m_zone{"UTC"};
};

void TestTideClock::constructorState_data()
{
    QTest::addColumn<bool>("usedThenReset");
    QTest::newRow("constructed") << false;
    // As the command line and the tests start afresh in one process.
    QTest::newRow("used, then reset") << true;
}

void TestTideClock::constructorState()
{
    QFETCH(bool, usedThenReset);

    CTideClock clock;
    // The values differ from the defaults checked below, so a field that Reset skipped would show
    // up as a failure in the second row.
    if (usedThenReset) {
        clock.m_strDate = "3/4/94";
        clock.m_strTime = "5:07";
        clock.m_strPlace = "Harbour";
        clock.m_strPredictTime = "6:00";
        clock.m_strPredictDate = "1/1/95";
        clock.m_nAmPm = 1;
        clock.m_nPredictAmPm = 1;
        clock.m_bUseNow = FALSE;
        clock.m_bOrderError = TRUE;
        clock.m_timeSaved = CTime(1);
        clock.m_timeHigh = CTime(2);
        clock.m_timeTarget = CTime(3);
        clock.m_timeNextHigh = CTime(4);
        clock.m_timeNextLow = CTime(5);
        clock.m_dWaterX = 400;
        clock.m_dWaterY = 300;
        clock.m_bRising = TRUE;
        clock.m_ptWater[2] = {400, 300};
        clock.m_ptWater[3] = {0, 300};
        clock.Reset();
    }
    // The first two points are a fixed bottom edge at y = 570. The other two stay at the origin
    // until there is a waterline to place. The extra parentheses keep the commas inside the braces
    // from splitting the macro's arguments.
    QCOMPARE(clock.m_ptWater[0], (POINT{0, 570}));
    QCOMPARE(clock.m_ptWater[1], (POINT{250, 570}));
    QCOMPARE(clock.m_ptWater[2], (POINT{0, 0}));
    QCOMPARE(clock.m_ptWater[3], (POINT{0, 0}));
    // A fresh clock is in present mode, so a test that hands Compute its own target has to clear
    // this flag first.
    QCOMPARE(clock.m_bUseNow, TRUE);
    QCOMPARE(clock.m_bOrderError, FALSE);
    QCOMPARE(clock.m_nAmPm, 0);
    QCOMPARE(clock.m_nPredictAmPm, 0);
    QCOMPARE(clock.m_bRising, FALSE);
    QCOMPARE(clock.m_dWaterX, 0.0);
    QCOMPARE(clock.m_dWaterY, 0.0);
    for (const CTime time : {clock.m_timeSaved, clock.m_timeHigh, clock.m_timeTarget,
                             clock.m_timeNextHigh, clock.m_timeNextLow}) {
        QCOMPARE(time.GetTime(), 0);
    }
    QVERIFY(clock.m_strDate.empty());
    QVERIFY(clock.m_strTime.empty());
    QVERIFY(clock.m_strPlace.empty());
    QVERIFY(clock.m_strPredictTime.empty());
    QVERIFY(clock.m_strPredictDate.empty());

    // The brush must also be usable after Reset, not just after construction. It has to be the
    // clock's own object rather than a stock one, because the destructor is expected to delete it.
    const GdiObject* brush = clock.m_brWater.GetSafeHandle();
    QVERIFY(brush);
    QCOMPARE(brush->kind, GdiObject::Kind::Brush);
    QCOMPARE(brush->style, BS_SOLID);
    QCOMPARE(brush->colour, RGB(0, 0, 255));
    QVERIFY(!brush->stock);
}

void TestTideClock::destructorDeletesWaterBrush()
{
    // Other GDI objects may already be alive, so the test compares against this starting count
    // instead of zero.
    const int before = LiveGdiObjectCount();
    auto clock = std::make_unique<CTideClock>();
    QCOMPARE(LiveGdiObjectCount(), before + 1);
    // This is unique_ptr's reset, which destroys the clock, not CTideClock::Reset, which would
    // only restore its fields.
    clock.reset();
    QCOMPARE(LiveGdiObjectCount(), before);
}

void TestTideClock::compute_data()
{
    QTest::addColumn<qint64>("elapsed");
    QTest::addColumn<BOOL>("rising");
    QTest::addColumn<double>("waterX");
    QTest::addColumn<double>("waterY");
    QTest::addColumn<qint64>("nextHighAfterReference");
    QTest::addColumn<qint64>("nextLowAfterReference");

    // The low, high and low that follow the reference. Expected tides in the table are given as
    // seconds after the reference, like the elapsed time.
    const qint64 first = span(6, 12, 30);
    const qint64 second = span(12, 25, 0);
    const qint64 third = span(18, 37, 30);

    QTest::newRow("one second after the reference")
        << qint64(1) << FALSE << 635.0 << 187.0 << second << first;
    // One sixth is 3725 s, so 5000 s is 1275 s into the second. The first sixth moves 1/12 of 375
    // and the second 2/12: 31.25 + 62.5 * 1275 / 3725 = 52.6, rounded down to 52. That gives 635 -
    // 52 = 583 and 187 + 52 = 239.
    QTest::newRow("5000 s, second sixth")
        << qint64(5000) << FALSE << 583.0 << 239.0 << second << first;
    QTest::newRow("half a half-period")
        << span(3, 6, 15) << FALSE << 448.0 << 374.0 << second << first;
    QTest::newRow("one second short of a half-period")
        << first - 1 << FALSE << 261.0 << 561.0 << second << first;
    // A target that falls exactly on a low belongs to the rise that starts there, and the next low
    // is the one after it, at 18 h 37 min 30 s. Next tides are strictly later than the target.
    QTest::newRow("exactly one half-period") << first << TRUE << 260.0 << 562.0 << second << third;
    QTest::newRow("worked example, one and a half half-periods")
        << span(9, 18, 45) << TRUE << 447.0 << 375.0 << second << third;
    // The same rule at a high: the water is falling again and the next high is a whole tide away,
    // at 24 h 50 min.
    QTest::newRow("exactly 12 h 25 min")
        << second << FALSE << 635.0 << 187.0 << second + second << third;

    // p at the ends of the sixths: 31, 93, 187, 281, 343, and at most 374.
    const qint64 sixth = kHalf / 6;
    // These match 375 times 1, 3, 6, 9 and 11 twelfths, rounded down: 375 * 9 / 12 = 281.25 gives
    // 281. They are doubles so that 635 - p has the type of the waterX column.
    const double p[] = {31, 93, 187, 281, 343};
    for (int k = 1; k <= 5; ++k) {
        QTest::addRow("falling, end of sixth %d", k)
            << k * sixth << FALSE << 635 - p[k - 1] << 187 + p[k - 1] << second << first;
        // A rise starts from the bottom of the slope at (260, 562) and adds p to x while taking it
        // from y, the mirror image of a fall from (635, 187).
        QTest::addRow("rising, end of sixth %d", k)
            << first + k * sixth << TRUE << 260 + p[k - 1] << 562 - p[k - 1] << second << third;
    }
    QTest::newRow("rising, last second") << second - 1 << TRUE << 634.0 << 188.0 << second << third;

    // Decades after the reference the whole half-periods must still be counted exactly.
    const qint64 far = 100001 * kHalf;
    // 100001 * 22350 is 2235022350 s, more than a signed 32-bit integer holds. The count is odd,
    // so the water is rising from a low; a count that was off by one would flip the direction.
    QTest::newRow("100001 half-periods")
        << far << TRUE << 260.0 << 562.0 << far + first << far + second;
    QTest::newRow("100001 half-periods less a second")
        << far - 1 << FALSE << 261.0 << 561.0 << far + first << far;
    // Halfway through half-period 100000, an even one, so the water is falling: p is 187 and the
    // point is (448, 374). The low at 100001 comes before the high at 100002.
    QTest::newRow("100000.5 half-periods")
        << far - first / 2 << FALSE << 448.0 << 374.0 << far + first << far;
}

void TestTideClock::compute()
{
    QFETCH(qint64, elapsed);
    QFETCH(BOOL, rising);
    QFETCH(double, waterX);
    QFETCH(double, waterY);
    QFETCH(qint64, nextHighAfterReference);
    QFETCH(qint64, nextLowAfterReference);
    const CTime target = kReference + CTimeSpan(elapsed);

    // Both modes must give the same prediction for the same moment, so the rows are shared and
    // only the origin of the target differs.
    for (const BOOL presentMode : {TRUE, FALSE}) {
        CTideClock clock;
        clock.m_timeHigh = kReference;
        clock.m_bUseNow = presentMode;
        // In prediction mode the present moment must not be looked at.
        const FakeClock fakeClock(presentMode ? target : kFarFuture);
        // In present mode the target is left at its default of 0, so the check on m_timeTarget
        // below also proves that Compute stored the current time there.
        if (!presentMode) {
            clock.m_timeTarget = target;
        }

        QCOMPARE(clock.Compute(), TRUE);
        QCOMPARE(clock.m_timeTarget, target);
        QCOMPARE(clock.m_bRising, rising);
        QCOMPARE(clock.m_dWaterX, waterX);
        QCOMPARE(clock.m_dWaterY, waterY);
        QCOMPARE((clock.m_timeNextHigh - kReference).GetTotalSeconds(), nextHighAfterReference);
        QCOMPARE((clock.m_timeNextLow - kReference).GetTotalSeconds(), nextLowAfterReference);
        // The reference is an input. If Compute moved it forward to a nearer tide, later calls
        // would be measured from a different starting point.
        QCOMPARE(clock.m_timeHigh, kReference);
    }
}

void TestTideClock::workedExample()
{
    const ZoneGuard zoneGuard("America/Los_Angeles");
    CTideClock clock;
    clock.m_bUseNow = FALSE;
    // Midnight plus 9:18:45 is one and a half half-periods, so the water is halfway up: 260 + 187
    // = 447 and 562 - 187 = 375.
    clock.m_timeHigh = CTime(1993, 3, 7, 0, 0, 0);
    clock.m_timeTarget = CTime(1993, 3, 7, 9, 18, 45);

    QCOMPARE(clock.Update(), TRUE);
    QCOMPARE(clock.m_bRising, TRUE);
    QCOMPARE(clock.m_dWaterX, 447.0);
    QCOMPARE(clock.m_dWaterY, 375.0);
    QCOMPARE(localText(clock.m_timeNextHigh), QStringLiteral("1993-03-07 12:25"));
    // The low is at 18:37:30. The display text below drops the seconds instead of rounding up to
    // 6:38.
    QCOMPARE(localText(clock.m_timeNextLow), QStringLiteral("1993-03-07 18:37:30"));
    QCOMPARE(FormatTimeOfDay(clock.m_timeNextHigh), "12:25 PM");
    QCOMPARE(FormatTimeOfDay(clock.m_timeNextLow), "6:37 PM");

    // A fixed target gives the same prediction however often it is asked for.
    const Prediction first = predictionOf(clock);
    // Moving the present far away between the two updates shows that prediction mode does not
    // depend on it.
    const FakeClock fakeClock(kFarFuture);
    QCOMPARE(clock.Update(), TRUE);
    QVERIFY(predictionOf(clock) == first);
}

void TestTideClock::targetNotLater_data()
{
    QTest::addColumn<qint64>("elapsed");
    QTest::newRow("equal to the reference") << qint64(0);
    QTest::newRow("one second earlier") << qint64(-1);
    QTest::newRow("a year earlier") << qint64(-365 * 86400);
}

// A target at or before the reference is predicted as the same moment a whole number of
// tides later, moved back by as many tides: the model is periodic both ways.
void TestTideClock::targetNotLater()
{
    QFETCH(qint64, elapsed);
    const CTime target = kReference + CTimeSpan(elapsed);
    constexpr qint64 kTide = 2 * kHalfPeriodSeconds;
    // The smallest count that lands strictly after the reference. A year back is 31536000 / 44700
    // = 705 whole tides, plus 1 = 706, which puts the shifted target 22200 s after the reference.
    // Elapsed 0 and -1 both give 1.
    const qint64 tides = -elapsed / kTide + 1;

    for (const BOOL presentMode : {TRUE, FALSE}) {
        CTideClock clock;
        clock.m_timeHigh = kReference;
        clock.m_bUseNow = presentMode;
        // The stale value 5 must be overwritten by the current time in present mode.
        clock.m_timeTarget = presentMode ? CTime(5) : target;
        const FakeClock fakeClock(presentMode ? target : kFarFuture);
        QCOMPARE(clock.Compute(), TRUE);
        QCOMPARE(clock.m_timeTarget, target);
        QCOMPARE(clock.m_timeHigh, kReference);

        CTideClock later;
        later.m_timeHigh = kReference;
        later.m_bUseNow = FALSE;
        later.m_timeTarget = target + CTimeSpan(tides * kTide);
        QCOMPARE(later.Compute(), TRUE);
        QCOMPARE(clock.m_timeNextHigh + CTimeSpan(tides * kTide), later.m_timeNextHigh);
        QCOMPARE(clock.m_timeNextLow + CTimeSpan(tides * kTide), later.m_timeNextLow);
        QCOMPARE(clock.m_bRising, later.m_bRising);
        QCOMPARE(clock.m_dWaterY, later.m_dWaterY);
        // Equality is not enough: with the target on the reference itself, the next high is one
        // tide later.
        QVERIFY(clock.m_timeNextHigh > target && clock.m_timeNextLow > target);
    }
}

void TestTideClock::waterlineFollowsRuleOfTwelfths_data()
{
    QTest::addColumn<qint64>("firstHalfPeriod");
    QTest::newRow("first tide") << qint64(0);
    // 1412 half-periods are 31558200 s, about a year. The product 70600 is even, so this row also
    // begins at a high.
    QTest::newRow("fifty years on") << qint64(50 * 1412);
}

// Every second of one whole tide: the waterline stays on the slope in whole units, p starts
// at 0 with each half-period, never goes down within it and ends at 374.
void TestTideClock::waterlineFollowsRuleOfTwelfths()
{
    QFETCH(qint64, firstHalfPeriod);
    CTideClock clock;
    clock.m_bUseNow = FALSE;
    clock.m_timeHigh = kReference;

    for (qint64 half = firstHalfPeriod; half < firstHalfPeriod + 2; ++half) {
        const BOOL rising = half % 2 == 1;
        // Below any valid p, so the first second of a half-period passes the check that p does not
        // go down.
        double previous = -1;
        // The reference moment itself is left out here; targetNotLater covers it.
        for (qint64 second = half == 0 ? 1 : 0; second < kHalfPeriodSeconds; ++second) {
            clock.m_timeTarget = kReference + CTimeSpan(half * kHalfPeriodSeconds + second);
            QVERIFY(clock.Compute());
            // Distance travelled since the last extreme, measured from x = 635 on a fall and from
            // x = 260 on a rise, so one set of limits serves both directions.
            const double p = rising ? clock.m_dWaterX - 260 : 635 - clock.m_dWaterX;
            // The sum 822 is 635 + 187 and also 260 + 562, so it holds x and y to one slope.
            if (clock.m_bRising != rising || clock.m_dWaterX + clock.m_dWaterY != 822 ||
                p != std::floor(p) || p < previous || p > 374 || (second == 0 && p != 0)) {
                QFAIL(qPrintable(QStringLiteral("half-period %1, second %2: rising %3, (%4, %5)")
                                     .arg(half)
                                     .arg(second)
                                     .arg(clock.m_bRising)
                                     .arg(clock.m_dWaterX)
                                     .arg(clock.m_dWaterY)));
            }
            previous = p;
        }
        QCOMPARE(previous, 374.0);
    }
}

void TestTideClock::daylightSavingChange_data()
{
    QTest::addColumn<QByteArray>("referenceDate");
    QTest::addColumn<QByteArray>("referenceTime");
    QTest::addColumn<QByteArray>("targetTime");
    QTest::addColumn<qint64>("elapsed");
    QTest::addColumn<QString>("nextHigh");
    QTest::addColumn<QString>("nextLow");

    // Clocks go forward at 2:00 AM on 3/10/2024: 1:00 AM PST to 9:00 AM PDT is 7 hours.
    QTest::newRow("spring forward")
        << QByteArray("3/10/2024") << QByteArray("1:00") << QByteArray("9:00") << span(7, 0, 0)
        << QStringLiteral("2:25 PM") << QStringLiteral("8:37 PM");
    // Clocks go back at 2:00 AM on 11/3/2024: 12:30 AM PDT to 3:00 AM PST is 3.5 hours.
    QTest::newRow("fall back") << QByteArray("11/3/2024") << QByteArray("12:30")
                               << QByteArray("3:00") << span(3, 30, 0) << QStringLiteral("11:55 AM")
                               << QStringLiteral("5:42 AM");
}

// The arithmetic is on absolute seconds; only the local texts of the tides show the change.
void TestTideClock::daylightSavingChange()
{
    QFETCH(QByteArray, referenceDate);
    QFETCH(QByteArray, referenceTime);
    QFETCH(QByteArray, targetTime);
    QFETCH(qint64, elapsed);
    QFETCH(QString, nextHigh);
    QFETCH(QString, nextLow);
    const ZoneGuard zoneGuard("America/Los_Angeles");
    const FakeClock fakeClock(kFarFuture);

    CTideClock clock;
    clock.m_strDate = referenceDate.toStdString();
    clock.m_strTime = referenceTime.toStdString();
    clock.m_nAmPm = 0;
    // The reference goes in first, because the prediction made by SetTimes(TRUE) is measured from
    // it.
    QCOMPARE(clock.SetTimes(FALSE), TRUE);
    clock.m_strPredictDate = referenceDate.toStdString();
    clock.m_strPredictTime = targetTime.toStdString();
    clock.m_nPredictAmPm = 0;
    QCOMPARE(clock.SetTimes(TRUE), TRUE);

    QCOMPARE((clock.m_timeTarget - clock.m_timeHigh).GetTotalSeconds(), elapsed);
    const std::int64_t high = (clock.m_timeNextHigh - clock.m_timeHigh).GetTotalSeconds();
    const std::int64_t low = (clock.m_timeNextLow - clock.m_timeHigh).GetTotalSeconds();
    // Dividing evenly by the half-period shows that the clock change did not leak an hour into the
    // tides themselves.
    QCOMPARE(high % kHalfPeriodSeconds, 0);
    QCOMPARE(low % kHalfPeriodSeconds, 0);
    QVERIFY(high > elapsed && high <= elapsed + 2 * kHalfPeriodSeconds);
    QVERIFY(low > elapsed && low <= elapsed + 2 * kHalfPeriodSeconds);
    QCOMPARE(QString::fromStdString(FormatTimeOfDay(clock.m_timeNextHigh)), nextHigh);
    QCOMPARE(QString::fromStdString(FormatTimeOfDay(clock.m_timeNextLow)), nextLow);
}

void TestTideClock::followsASource()
{
    const CTime now = kReference + CTimeSpan(5000);
    // Declared before the clock, which holds a pointer to it, so the source outlives the clock.
    const FixedSource source(kFarFuture);
    const FakeClock fakeClock(now);
    CTideClock clock;
    // A station has no reference high tide, so none after the target is in its way.
    clock.m_timeHigh = now + CTimeSpan(60);
    clock.m_pSource = &source;
    QCOMPARE(clock.Compute(), TRUE);
    QCOMPARE(clock.m_timeTarget, now);
    // The half-period arithmetic would have answered with the reference itself, 60 s ahead, so
    // 3600 s can only have come from the source.
    QCOMPARE(clock.m_timeNextHigh, now + CTimeSpan(3600));
    QCOMPARE(clock.m_bRising, TRUE);
    QCOMPARE(clock.m_dWaterY, 375.0);
}

void TestTideClock::sourceWithoutPredictionRefuses()
{
    const CTime end(2040, 1, 1, 0, 0, 0);
    const FixedSource source(end);
    const FakeClock fakeClock(kReference);
    CTideClock clock;
    clock.m_pSource = &source;
    clock.m_strPredictDate = "6/1/2039";
    clock.m_strPredictTime = "1:00";
    QCOMPARE(clock.SetTimes(TRUE), TRUE);
    // Kept to show that the refused entry below changes nothing.
    const Prediction covered = predictionOf(clock);

    // Past the station's years the entry is refused as invalid, not for its order.
    clock.m_strPredictDate = "6/1/2041";
    QCOMPARE(clock.SetTimes(TRUE), FALSE);
    QCOMPARE(clock.m_bOrderError, FALSE);
    // The target must go back to, or stay at, the last accepted one, so that it still agrees with
    // the tides on show.
    QCOMPARE(clock.m_timeTarget, CTime(2039, 6, 1, 1, 0, 0));
    QCOMPARE(predictionOf(clock), covered);
}

// Runs on QCoreApplication, so no display is needed. The .moc include supplies the meta-object
// code that a Q_OBJECT class declared in a .cpp file requires.
QTEST_GUILESS_MAIN(TestTideClock)
#include "tst_tideclock.moc"
