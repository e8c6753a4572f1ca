/*
 * Checks how CTideClock::SetTimes turns the typed members into a reference or a target moment. A
 * test types an entry into a clock, calls SetTimes with FALSE for the reference or TRUE for the
 * target, and compares the result with a snapshot taken before the call: moments, saved moment,
 * order error, mode and prediction. Zone guards and the fake clock fix the local zone and the
 * present moment, so they are set up before the moments that depend on them.
 */
#include "modeltest.h"

#include "model/tideclock.h"
#include "model/tideformat.h"

#include <QTest>

#include <climits>

using namespace modeltest;

namespace
{

// A Reference entry replaces m_timeHigh and a Prediction entry replaces m_timeTarget; the tests
// derive the argument of SetTimes from this.
enum class Kind { Reference, Prediction };

// The 16-bit type matches the amPm column. Qt Test checks the type of each value streamed into a
// row, so plain int constants would not fit.
constexpr std::int16_t AM = 0;
constexpr std::int16_t PM = 1;

// One zone behind UTC with summer time, one ahead of it without, and UTC itself. The expected
// texts are local, so the same rows must hold in all three.
constexpr const char* kZones[] = {"America/Los_Angeles", "Asia/Tokyo", "UTC"};

struct Entry {
    std::string date;
    std::string time;
    std::int16_t amPm = AM;
};

// Writes only the texts and the half of day of one kind. The mode, the moments and the other
// kind's members stay as they are, so callers set those separately.
void type(CTideClock& clock, Kind kind, const Entry& entry)
{
    if (kind == Kind::Reference) {
        clock.m_strDate = entry.date;
        clock.m_strTime = entry.time;
        clock.m_nAmPm = entry.amPm;
    } else {
        clock.m_strPredictDate = entry.date;
        clock.m_strPredictTime = entry.time;
        clock.m_nPredictAmPm = entry.amPm;
    }
}

// The typed members and the place, to show that SetTimes never touches them.
std::string textsOf(const CTideClock& clock)
{
    // The separators keep a character that moves from one member to the next from going unnoticed.
    return clock.m_strDate + '|' + clock.m_strTime + '|' + clock.m_strPlace + '|' +
           clock.m_strPredictTime + '|' + clock.m_strPredictDate + '|' +
           std::to_string(clock.m_nAmPm) + '|' + std::to_string(clock.m_nPredictAmPm);
}

// A record with a prediction in place: reference at 1992-12-12 12:21 PM local, target a
// day later, present mode off.
void prepare(CTideClock& clock)
{
    clock.m_strPlace = "Deep Run";
    type(clock, Kind::Reference, {"12/12/92", "12:21", PM});
    type(clock, Kind::Prediction, {"12/13/92", "12:21", PM});
    // The moments are set directly and not through SetTimes, so the starting state does not depend
    // on the method under test. They match the texts typed above.
    clock.m_timeHigh = CTime(1992, 12, 12, 12, 21, 0);
    clock.m_timeTarget = CTime(1992, 12, 13, 12, 21, 0);
    // Present mode goes off before Compute, so that the prediction is made for the fixed target. A
    // test that wants another mode sets it after prepare, or it would be overwritten here.
    clock.m_bUseNow = FALSE;
    QVERIFY(clock.Compute());
}

} // namespace

class TestSetTimes : public QObject
{
    Q_OBJECT

private slots:
    void entries_data();
    void entries();
    void orderRule_data();
    void orderRule();
    void orderErrorClearedOnEveryCall_data();
    void orderErrorClearedOnEveryCall();
    void predictionAlwaysLeavesPresentMode_data();
    void predictionAlwaysLeavesPresentMode();
    void referenceEntryKeepsMode();
    void beyond2038();

private:
    // The zone for tests that set none of their own; entries, orderRule and beyond2038 put a local
    // guard on top of it.
    const ZoneGuard m_zone{"UTC"};
};

void TestSetTimes::entries_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QByteArray>("date");
    QTest::addColumn<QByteArray>("time");
    QTest::addColumn<std::int16_t>("amPm");
    QTest::addColumn<QString>("stored"); // local time, empty when the entry is invalid

    struct Row {
        const char* name;
        const char* date;
        const char* time;
        std::int16_t amPm;
        const char* stored;
    };
    // On the 12-hour clock 12 counts as 0 and PM adds 12: 12:21 AM gives 00:21, 0:15 PM gives
    // 12:15, 7:5 PM gives 19:05. Month 65537 is 65536 + 1 and is read as 1, so only the low 16
    // bits count. Years 100 and 150 are taken as written and refused. The 1970 rows use January 2,
    // because January 1 at 6:00 in Tokyo, nine hours ahead of UTC, is three hours before the epoch
    // and would break the order rule as a target.
    static const Row rows[] = {
        {"two-digit year, PM noon hour", "12/12/92", "12:21", PM, "1992-12-12 12:21"},
        {"two-digit year, AM midnight hour", "12/12/92", "12:21", AM, "1992-12-12 00:21"},
        {"four-digit year", "12/12/1992", "12:21", PM, "1992-12-12 12:21"},
        {"leading zeros", "01/02/1993", "07:30", AM, "1993-01-02 07:30"},
        {"hour 0 PM", "1/2/93", "0:15", PM, "1993-01-02 12:15"},
        {"hour 0 AM", "1/2/93", "0:15", AM, "1993-01-02 00:15"},
        {"one-digit minute", "1/2/93", "7:5", PM, "1993-01-02 19:05"},
        {"any nonzero flag is PM", "1/2/93", "7:5", -3, "1993-01-02 19:05"},
        {"empty minute", "1/2/93", "7:", AM, "1993-01-02 07:00"},
        {"trailing characters", "1/2/93x", "7:30x", AM, "1993-01-02 07:30"},
        {"third slash", "1/2/93/5", "7:30", AM, "1993-01-02 07:30"},
        {"plus signs", "+1/+2/+93", "+7:+30", AM, "1993-01-02 07:30"},
        {"blanks after the separators", "1/ 2/ 93", "7: 30", AM, "1993-01-02 07:30"},
        {"tabs and blanks before numbers", " \t1/\t2/ \t93", "\t7:\t30", AM, "1993-01-02 07:30"},
        {"month beyond 16 bits", "65537/2/93", "7:30", AM, "1993-01-02 07:30"},
        {"leap day 1996", "2/29/96", "6:00", AM, "1996-02-29 06:00"},
        {"leap day 2000", "2/29/2000", "6:00", AM, "2000-02-29 06:00"},
        {"leap day 2056", "2/29/2056", "6:00", AM, "2056-02-29 06:00"},
        {"no leap day 1997", "2/29/97", "6:00", AM, ""},
        {"no leap day 2059", "2/29/2059", "6:00", AM, ""},
        {"February 30", "2/30/96", "6:00", AM, ""},
        {"February 28", "2/28/97", "6:00", AM, "1997-02-28 06:00"},
        {"April 31", "4/31/93", "6:00", AM, ""},
        {"June 31", "6/31/93", "6:00", AM, ""},
        {"September 31", "9/31/93", "6:00", AM, ""},
        {"November 31", "11/31/93", "6:00", AM, ""},
        {"November 30", "11/30/93", "6:00", AM, "1993-11-30 06:00"},
        {"January 31", "1/31/93", "6:00", AM, "1993-01-31 06:00"},
        {"summer time where the zone has it", "7/4/93", "2:30", PM, "1993-07-04 14:30"},
        {"August 31", "8/31/93", "6:00", AM, "1993-08-31 06:00"},
        {"January 32", "1/32/93", "6:00", AM, ""},
        {"month 13", "13/1/93", "6:00", AM, ""},
        {"month 0", "0/1/93", "6:00", AM, ""},
        {"day 0", "1/0/93", "6:00", AM, ""},
        {"negative month", "-1/2/93", "6:00", AM, ""},
        {"year 1970", "1/2/1970", "6:00", AM, "1970-01-02 06:00"},
        {"year 70", "1/2/70", "6:00", AM, "1970-01-02 06:00"},
        {"year 99", "12/31/99", "11:59", PM, "1999-12-31 23:59"},
        {"year 69", "1/1/69", "6:00", AM, ""},
        {"year 60", "1/1/60", "6:00", AM, ""},
        {"year 00", "1/1/00", "6:00", AM, "2000-01-01 06:00"},
        {"year 0, one digit", "1/1/0", "6:00", AM, "2000-01-01 06:00"},
        {"year 26", "12/20/26", "6:00", PM, "2026-12-20 18:00"},
        {"year 59", "12/31/59", "11:59", PM, "2059-12-31 23:59"},
        {"leap day of year 00", "2/29/00", "6:00", AM, "2000-02-29 06:00"},
        {"no leap day in year 59", "2/29/59", "6:00", AM, ""},
        {"year of blanks", "1/2/  ", "6:00", AM, ""},
        {"year of a sign alone", "1/2/+", "6:00", AM, ""},
        {"year 1969", "1/1/1969", "6:00", AM, ""},
        {"year 150", "1/1/150", "6:00", AM, ""},
        {"year 100", "1/1/100", "6:00", AM, ""},
        {"past 32-bit seconds", "1/19/2038", "3:15", AM, "2038-01-19 03:15"},
        {"last accepted minute", "12/31/2059", "11:59", PM, "2059-12-31 23:59"},
        {"year 2060", "1/1/2060", "6:00", AM, ""},
        {"no month", "/2/93", "6:00", AM, ""},
        {"no day", "1//93", "6:00", AM, ""},
        {"no second slash", "1/2", "6:00", AM, ""},
        {"empty year", "1/2/", "6:00", AM, ""},
        {"empty date", "", "6:00", AM, ""},
        {"hour 13", "1/2/93", "13:00", AM, ""},
        {"hour 12 AM", "1/2/93", "12:59", AM, "1993-01-02 00:59"},
        {"negative hour", "1/2/93", "-1:00", AM, ""},
        {"minute 60", "1/2/93", "6:60", AM, ""},
        {"negative minute", "1/2/93", "6:-1", AM, ""},
        {"no hour", "1/2/93", ":30", AM, ""},
        {"no colon", "1/2/93", "630", AM, ""},
        {"empty time", "1/2/93", "", AM, ""},
    };
    // Each row runs once per zone, and the zone in the row name tells which run failed.
    for (const char* zone : kZones) {
        for (const Row& row : rows) {
            QTest::addRow("%s: %s", zone, row.name)
                << QByteArray(zone) << QByteArray(row.date) << QByteArray(row.time) << row.amPm
                << QString::fromLatin1(row.stored);
        }
    }
}

// Each entry as a reference (present mode, the clock in 2100) and as a prediction target
// (the reference left at its initial 0).
void TestSetTimes::entries()
{
    QFETCH(QByteArray, zone);
    QFETCH(QByteArray, date);
    QFETCH(QByteArray, time);
    QFETCH(std::int16_t, amPm);
    QFETCH(QString, stored);
    const ZoneGuard zoneGuard(zone.constData());
    // With the present moment in 2100, a reference up to the last accepted minute, 2059-12-31
    // 23:59, still lies before it. A refusal here therefore comes from validation and not from the
    // order rule.
    const FakeClock fakeClock(kFarFuture);
    const bool valid = !stored.isEmpty();

    for (const Kind kind : {Kind::Reference, Kind::Prediction}) {
        CTideClock clock;
        type(clock, kind, {date.toStdString(), time.toStdString(), amPm});
        clock.m_strPlace = "Deep Run";
        // A reference is tested against the present moment, as this new clock has no target typed
        // for it. A target is tested against the initial reference.
        clock.m_bUseNow = kind == Kind::Reference;
        const CTime previous(12345);
        // Bound to the member this kind of entry replaces, so the checks below read the same for
        // both kinds.
        CTime& replaced = kind == Kind::Reference ? clock.m_timeHigh : clock.m_timeTarget;
        replaced = previous;
        // A value different from previous, so that the checks can tell a saved moment from an
        // untouched member.
        clock.m_timeSaved = CTime(777);
        // The markers have to be in place before the snapshot. Any computed prediction then
        // differs from it, and an equal one shows that nothing was computed.
        fillWithMarkers(clock);
        const Prediction before = predictionOf(clock);
        const std::string texts = textsOf(clock);

        QCOMPARE(clock.SetTimes(kind == Kind::Prediction), valid ? TRUE : FALSE);
        // An invalid entry is refused without the order error; that flag is kept for valid entries
        // in the wrong order.
        QCOMPARE(clock.m_bOrderError, FALSE);
        QCOMPARE(textsOf(clock), texts);
        if (valid) {
            QCOMPARE(localText(replaced), stored);
            // An accepted entry moves the replaced moment, 12345, into m_timeSaved.
            QCOMPARE(clock.m_timeSaved, previous);
            QVERIFY(!(predictionOf(clock) == before));
        } else {
            QCOMPARE(replaced, previous);
            // An invalid entry is turned down before anything is saved, so the 777 is still there.
            QCOMPARE(clock.m_timeSaved, CTime(777));
            QVERIFY(predictionOf(clock) == before);
        }
    }
}

void TestSetTimes::orderRule_data()
{
    // Kind is not registered with the Qt meta-type system, so it goes through the table as an int
    // and is cast back in the test.
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("presentMode");
    QTest::addColumn<QByteArray>("date");
    QTest::addColumn<QByteArray>("time");
    QTest::addColumn<std::int16_t>("amPm");
    QTest::addColumn<bool>("accepted");

    const int reference = int(Kind::Reference);
    const int prediction = int(Kind::Prediction);
    // The clock stands at 1993-06-01 10:00 AM local; the prepared reference and target are
    // 1992-12-12 and 1992-12-13 at 12:21 PM.
    QTest::newRow("reference at the present moment")
        << reference << true << QByteArray("6/1/93") << QByteArray("10:00") << AM << false;
    QTest::newRow("reference after the present moment")
        << reference << true << QByteArray("6/1/93") << QByteArray("10:01") << AM << false;
    // The rule is strict: 10:00 equals the present moment and is refused, 9:59 is accepted.
    QTest::newRow("reference a minute before the present moment")
        << reference << true << QByteArray("6/1/93") << QByteArray("9:59") << AM << true;
    QTest::newRow("reference at the fixed target")
        << reference << false << QByteArray("12/13/92") << QByteArray("12:21") << PM << false;
    // January 5 lies after the target of December 13 and before the clock's June 1. The refusal
    // shows that with present mode off the fixed target counts and not the clock.
    QTest::newRow("reference after the fixed target, before the present moment")
        << reference << false << QByteArray("1/5/93") << QByteArray("6:00") << AM << false;
    QTest::newRow("reference a minute before the fixed target")
        << reference << false << QByteArray("12/13/92") << QByteArray("12:20") << PM << true;
    QTest::newRow("target at the reference")
        << prediction << false << QByteArray("12/12/92") << QByteArray("12:21") << PM << false;
    QTest::newRow("target before the reference")
        << prediction << false << QByteArray("1/1/70") << QByteArray("6:00") << AM << false;
    // One minute is the smallest step an entry can express, so 12:22 is the first target accepted
    // after a reference at 12:21.
    QTest::newRow("target a minute after the reference")
        << prediction << false << QByteArray("12/12/92") << QByteArray("12:22") << PM << true;
}

void TestSetTimes::orderRule()
{
    QFETCH(int, kind);
    QFETCH(bool, presentMode);
    QFETCH(QByteArray, date);
    QFETCH(QByteArray, time);
    QFETCH(std::int16_t, amPm);
    QFETCH(bool, accepted);
    const auto entryKind = Kind(kind);

    for (const char* zone : kZones) {
        const ZoneGuard zoneGuard(zone);
        // Built after the zone guard, because the constructor takes local fields: 10:00 is a
        // different moment in each zone.
        const CTime now(1993, 6, 1, 10, 0, 0);
        const FakeClock fakeClock(now);
        CTideClock clock;
        prepare(clock);
        // Has to follow prepare, which switches present mode off.
        clock.m_bUseNow = presentMode;
        type(clock, entryKind, {date.toStdString(), time.toStdString(), amPm});
        // The snapshots are taken after typing and before the call, so the differences found below
        // come from SetTimes alone.
        const CTime previousHigh = clock.m_timeHigh;
        const CTime previousTarget = clock.m_timeTarget;
        const Prediction before = predictionOf(clock);
        const std::string texts = textsOf(clock);

        const BOOL result = clock.SetTimes(entryKind == Kind::Prediction);
        QCOMPARE(result, accepted ? TRUE : FALSE);
        QCOMPARE(clock.m_bOrderError, accepted ? FALSE : TRUE);
        QCOMPARE(textsOf(clock), texts);
        // Holds for refused entries too. Unlike an invalid entry, one that breaks the order rule
        // has already had its previous moment saved.
        QCOMPARE(clock.m_timeSaved, entryKind == Kind::Reference ? previousHigh : previousTarget);
        if (accepted) {
            QVERIFY(!(predictionOf(clock) == before));
            // The checks that follow are for refusals only; an accepted entry goes on to the next
            // zone.
            continue;
        }
        QVERIFY(predictionOf(clock) == before);
        QCOMPARE(clock.m_timeHigh, previousHigh);
        // In present mode the target follows the clock even when the reference is refused, while a
        // fixed target keeps its value. The reference is back at its previous moment in both
        // cases.
        QCOMPARE(clock.m_timeTarget, presentMode ? now : previousTarget);
    }
}

void TestSetTimes::orderErrorClearedOnEveryCall_data()
{
    QTest::addColumn<bool>("predict");
    QTest::addColumn<QByteArray>("date");
    QTest::addColumn<bool>("accepted");
    // The dates keep the order rule out of play: December 1 lies before the prepared target of
    // December 13, and December 20 after the prepared reference of December 12. Day 0 and day 32
    // fail validation.
    QTest::newRow("valid reference") << false << QByteArray("12/1/92") << true;
    QTest::newRow("invalid reference") << false << QByteArray("12/0/92") << false;
    QTest::newRow("valid prediction") << true << QByteArray("12/20/92") << true;
    QTest::newRow("invalid prediction") << true << QByteArray("12/32/92") << false;
}

void TestSetTimes::orderErrorClearedOnEveryCall()
{
    QFETCH(bool, predict);
    QFETCH(QByteArray, date);
    QFETCH(bool, accepted);
    CTideClock clock;
    prepare(clock);
    type(clock, predict ? Kind::Prediction : Kind::Reference, {date.toStdString(), "1:00", AM});
    // Set by hand as if left over from an earlier refusal. SetTimes has to clear it whether the
    // new entry is accepted or invalid.
    clock.m_bOrderError = TRUE;

    QCOMPARE(clock.SetTimes(predict), accepted ? TRUE : FALSE);
    QCOMPARE(clock.m_bOrderError, FALSE);
}

void TestSetTimes::predictionAlwaysLeavesPresentMode_data()
{
    QTest::addColumn<QByteArray>("date");
    QTest::addColumn<BOOL>("result");
    QTest::newRow("accepted") << QByteArray("12/20/92") << TRUE;
    QTest::newRow("invalid") << QByteArray("12/32/92") << FALSE;
    // December 1 is a valid date but lies before the prepared reference of December 12.
    QTest::newRow("refused by the order rule") << QByteArray("12/1/92") << FALSE;
}

void TestSetTimes::predictionAlwaysLeavesPresentMode()
{
    QFETCH(QByteArray, date);
    QFETCH(BOOL, result);
    const FakeClock fakeClock(CTime(1993, 6, 1, 10, 0, 0));
    // The flag is a BOOL and can hold any nonzero value, so -1 is tried along with TRUE. An entry
    // that starts with the mode off has to leave it off.
    for (const BOOL useNow : {TRUE, BOOL(-1), FALSE}) {
        CTideClock clock;
        prepare(clock);
        clock.m_bUseNow = useNow;
        type(clock, Kind::Prediction, {date.toStdString(), "1:00", AM});
        QCOMPARE(clock.SetTimes(TRUE), result);
        // Checked for refused entries as well: the mode is left even when the target is not
        // replaced.
        QCOMPARE(clock.m_bUseNow, FALSE);
    }
}

void TestSetTimes::referenceEntryKeepsMode()
{
    const FakeClock fakeClock(CTime(1993, 6, 1, 10, 0, 0));
    // Each date has the same outcome in both modes: December 1 lies before the fixed target and
    // the clock, and July 1, 1993 after both.
    for (const char* date : {"12/1/92", "12/32/92", "7/1/93"}) { // accepted, invalid, order
        for (const BOOL useNow : {TRUE, FALSE}) {
            CTideClock clock;
            prepare(clock);
            clock.m_bUseNow = useNow;
            type(clock, Kind::Reference, {date, "1:00", AM});
            // The result is not looked at, since only the mode matters here; the comparison is
            // with the exact value set before.
            clock.SetTimes(FALSE);
            QCOMPARE(clock.m_bUseNow, useNow);
        }
    }
}

// The reach of the time type covers every accepted entry: the arithmetic and the texts
// stay right past 2038.
void TestSetTimes::beyond2038()
{
    const ZoneGuard zoneGuard("America/Los_Angeles");
    const FakeClock fakeClock(CTime(2059, 12, 31, 23, 59, 30));
    CTideClock clock;
    type(clock, Kind::Reference, {"12/31/2059", "5:00", PM});
    // The mode is not set here: the test relies on a new CTideClock starting in present mode,
    // which makes the target follow the fake clock.
    QCOMPARE(clock.SetTimes(FALSE), TRUE);
    // Seconds in 32 bits end on 2038-01-19 at 03:14:07 UTC, so this value needs the wider type.
    QVERIFY(clock.m_timeHigh.GetTime() > INT32_MAX);
    // From 5:00:00 PM to 11:59:30 PM is 6:59:30, or 25170 seconds.
    QCOMPARE((clock.m_timeTarget - clock.m_timeHigh).GetTotalSeconds(), 6 * 3600 + 59 * 60 + 30);

    type(clock, Kind::Prediction, {"12/31/2059", "11:59", PM});
    QCOMPARE(clock.SetTimes(TRUE), TRUE);
    // No format is set in this test, so the texts come in the default one: 12-hour clock, month
    // first, no padding.
    QCOMPARE(FormatDate(clock.m_timeTarget), "12-31-2059");
    QCOMPARE(FormatTimeOfDay(clock.m_timeTarget), "11:59 PM");
    // 6:59 after the reference, low water having been at 11:12:30 PM: rising.
    QCOMPARE(clock.m_bRising, TRUE);
    // Low water comes 6:12:30 after high water and returns every 12:25. From 11:12:30 PM that
    // gives 11:37:30 AM, and the text drops the seconds.
    QCOMPARE(FormatTimeOfDay(clock.m_timeNextLow), "11:37 AM");
    QCOMPARE(FormatDate(clock.m_timeNextLow), "1-1-2060");
    // The reference at 5:00 PM plus 12:25 is 5:25 AM. The result falls in 2060, so the year limit
    // binds typed entries and not computed moments.
    QCOMPARE(FormatTimeOfDay(clock.m_timeNextHigh), "5:25 AM");
    QCOMPARE(FormatDate(clock.m_timeNextHigh), "1-1-2060");
}

QTEST_GUILESS_MAIN(TestSetTimes)
#include "tst_settimes.moc"
