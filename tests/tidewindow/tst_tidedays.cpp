#include "app/cli/tidedayschart.h"
#include "app/core/tidedays.h"
#include "display/tidechart.h"
#include "model/tidecurve.h"
#include "model/tideformat.h"
#include "support/zoneguard.h"
#include "tides/harmonics.h"

#include <QTest>

#include <algorithm>
#include <cmath>

namespace
{

constexpr const char* kSanFrancisco = "San Francisco, San Francisco Bay, California";
constexpr const char* kBoston = "Boston, Boston Harbor, Massachusetts";
constexpr const char* kBarrow = "Barrow (offshore), Alaska";

// One Harmonics serves all calls, made by the first of them. A name that is not found ends the
// whole program through qFatal() and not just one test, because there is no station to return.
tides::Station openStation(const char* name)
{
    static tides::Harmonics harmonics;
    const tides::StationLookup lookup = harmonics.find(name);
    if (lookup.outcome != tides::StationLookup::Outcome::Found) {
        qFatal("no station %s", name);
    }
    return harmonics.station(lookup.station);
}

// The zone is passed by name, so the result does not depend on the zone that a ZoneGuard has set
// for the process.
CTime localTime(const QDate& day, int hour, const char* zone)
{
    return CTime(QDateTime(day, QTime(hour, 0), QTimeZone(zone)).toSecsSinceEpoch());
}

// A clock on the one-tide model, its reference high tide at `high`.
struct ModelClock : CTideClock {
    // Sets only what the model needs, the time of a high tide to count from and the place that
    // comes back as TideDays::place; the other members keep the defaults of CTideClock.
    explicit ModelClock(CTime high)
    {
        m_timeHigh = high;
        m_strPlace = "Deep Run";
    }
};

} // namespace

// The days the tide window, --plot and --table --csv show: every test sets the process's zone,
// and a station's days are counted in its own zone whatever the user's is.
class TestTideDays : public QObject
{
    Q_OBJECT

private slots:
    void curveIsThePredictorsLevel_data();
    void curveIsThePredictorsLevel();
    void modelCurveIsTheClocksWaterLine_data();
    void modelCurveIsTheClocksWaterLine();
    void marksAreThePredictorsExtremes();
    void daysStartAtMidnightInTheirZone_data();
    void daysStartAtMidnightInTheirZone();
    void tableAndCsvInTheStationsZone();
    void heightsInFeet();
    void followsTheClockFormat();
    void simpleModelHasFractionsAndItsCaption();
    void nightsAndMoonOnTheChart();
    void polarNightHasNoSunrise();
    void captionNamesPlaceDatumAndDays();
};

void TestTideDays::curveIsThePredictorsLevel_data()
{
    QTest::addColumn<QString>("station");
    QTest::addColumn<int>("days");
    QTest::newRow("San Francisco, one day") << kSanFrancisco << 1;
    QTest::newRow("San Francisco, a week") << kSanFrancisco << 7;
    QTest::newRow("Boston, three days") << kBoston << 3;
}

void TestTideDays::curveIsThePredictorsLevel()
{
    QFETCH(QString, station);
    QFETCH(int, days);
    const ZoneGuard zone("UTC");
    const tides::Station tideStation = openStation(qPrintable(station));
    // With a station the levels are the predictor's, so the clock's high can be any time; the
    // other station tests pass 0 as well.
    const ModelClock clock(CTime(0));
    const TideDays tide =
        ComputeTideDays(clock, &tideStation, QDate(2026, 12, 21), days, HeightUnits::Metres);
    // The curve includes both ends of the range, so a chart drawn from it fills its whole width.
    QCOMPARE(tide.curve.front().first, tide.start());
    QCOMPARE(tide.curve.back().first, tide.end());
    for (const auto& [time, level] : tide.curve) {
        // Each point is worked out by the predictor for its own second and not drawn between a few
        // known levels, so the two values must agree as doubles.
        QCOMPARE(level, tideStation.level(tides::Instant{std::chrono::seconds{time.GetTime()}}));
    }
    // The chart draws the same levels at the same places in time.
    const TideChart chart = MakeTideChart(tide, std::nullopt, {});
    QCOMPARE(chart.curve.size(), tide.curve.size());
    for (std::size_t i = 0; i < chart.curve.size(); ++i) {
        // The chart counts x in seconds from the start of the first day.
        QCOMPARE(chart.curve[i].x(),
                 double((tide.curve[i].first - tide.start()).GetTotalSeconds()));
        QCOMPARE(chart.curve[i].y(), tide.curve[i].second);
    }
}

void TestTideDays::modelCurveIsTheClocksWaterLine_data()
{
    QTest::addColumn<QDate>("referenceDay");
    QTest::newRow("reference the evening before") << QDate(2026, 12, 20);
    // A clock set back: the model runs backwards from a reference still to come.
    QTest::newRow("reference two days after") << QDate(2026, 12, 23);
}

void TestTideDays::modelCurveIsTheClocksWaterLine()
{
    QFETCH(QDate, referenceDay);
    const ZoneGuard zone("America/New_York");
    const CTime high = localTime(referenceDay, 21, "America/New_York");
    const ModelClock model(high);
    const TideDays tide =
        ComputeTideDays(model, nullptr, QDate(2026, 12, 21), 1, HeightUnits::Metres);
    // The clock draws the same level, rounded down to its 375 pixels.
    ModelClock clock(high);
    clock.m_bUseNow = FALSE;
    for (const auto& [time, level] : tide.curve) {
        clock.m_timeTarget = time;
        QVERIFY(clock.Compute());
        const double drawn = (562.0 - clock.m_dWaterY) / 375.0;
        QVERIFY2(std::abs(level - drawn) <= 1.0 / 375 + 1e-9,
                 qPrintable(QStringLiteral("%1 against %2").arg(level).arg(drawn)));
    }
    // Its highs and lows are the clock's next ones, seen from just before each, to the minute.
    QCOMPARE(tide.events.size(), std::size_t(4));
    for (const TideEvent& event : tide.events) {
        clock.m_timeTarget = event.time + CTimeSpan(-60);
        QVERIFY(clock.Compute());
        QCOMPARE(NearestMinute(event.high ? clock.m_timeNextHigh : clock.m_timeNextLow),
                 event.time);
    }
}

void TestTideDays::marksAreThePredictorsExtremes()
{
    const ZoneGuard zone("UTC");
    const tides::Station station = openStation(kSanFrancisco);
    const ModelClock clock(CTime(0));
    const TideDays tide =
        ComputeTideDays(clock, &station, QDate(2026, 6, 1), 7, HeightUnits::Metres);
    const auto extremes =
        station.extremes(tides::Instant{std::chrono::seconds{tide.start().GetTime()}},
                         tides::Instant{std::chrono::seconds{tide.end().GetTime()}});
    const TideChart chart = MakeTideChart(tide, std::nullopt, {});
    QCOMPARE(chart.marks.size(), extremes.size());
    QVERIFY(extremes.size() >= 24);
    for (std::size_t i = 0; i < extremes.size(); ++i) {
        const TideChart::Mark& mark = chart.marks[i];
        // At the minute the table gives it.
        const CTime minute = NearestMinute(CTime(extremes[i].time.time_since_epoch().count()));
        QCOMPARE(qint64(mark.at), qint64((minute - tide.start()).GetTotalSeconds()));
        QCOMPARE(mark.high, extremes[i].high);
        QCOMPARE(mark.level, extremes[i].level);
        QCOMPARE(mark.height, QString::number(extremes[i].level, 'f', 2) + " m");
    }
}

// In the station rows the user's zone differs from the zone of the days, so a mix-up of the two
// moves the midnights. The model has no zone of its own and takes the user's, so its rows name the
// same zone twice.
void TestTideDays::daysStartAtMidnightInTheirZone_data()
{
    QTest::addColumn<bool>("station");
    QTest::addColumn<QByteArray>("userZone");
    QTest::addColumn<QByteArray>("dayZone");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<int>("hours");
    // San Francisco's days are Pacific ones, wherever the user is.
    QTest::newRow("station, spring forward")
        << true << QByteArray("Europe/Paris") << QByteArray("America/Los_Angeles")
        << QDate(2026, 3, 8) << 23;
    QTest::newRow("station, fall back")
        << true << QByteArray("Asia/Tokyo") << QByteArray("America/Los_Angeles")
        << QDate(2026, 11, 1) << 25;
    QTest::newRow("station, summer day")
        << true << QByteArray("UTC") << QByteArray("America/Los_Angeles") << QDate(2026, 7, 4)
        << 24;
    QTest::newRow("model, Paris spring forward")
        << false << QByteArray("Europe/Paris") << QByteArray("Europe/Paris") << QDate(2026, 3, 29)
        << 23;
    QTest::newRow("model, Paris fall back")
        << false << QByteArray("Europe/Paris") << QByteArray("Europe/Paris") << QDate(2026, 10, 25)
        << 25;
}

void TestTideDays::daysStartAtMidnightInTheirZone()
{
    QFETCH(bool, station);
    QFETCH(QByteArray, userZone);
    QFETCH(QByteArray, dayZone);
    QFETCH(QDate, day);
    QFETCH(int, hours);
    const ZoneGuard zone(userZone.constData());
    const tides::Station sanFrancisco = openStation(kSanFrancisco);
    const ModelClock clock(localTime(day.addDays(-1), 12, dayZone.constData()));
    // Three days from the day before, so the day under test is the middle one and has a midnight
    // of its own on both sides, midnights[1] and midnights[2].
    const TideDays tide = ComputeTideDays(clock, station ? &sanFrancisco : nullptr, day.addDays(-1),
                                          3, HeightUnits::Metres);
    QCOMPARE(tide.midnights.size(), std::size_t(4));
    QCOMPARE(tide.midnights[1], localTime(day, 0, dayZone.constData()));
    // A day is as long as the time between its midnights: 23 · 3600 = 82,800 s when the clocks go
    // forward. Adding 24 hours to a midnight would miss the next one.
    QCOMPARE((tide.midnights[2] - tide.midnights[1]).GetTotalSeconds(), hours * 3600);
    QCOMPARE(DayOf(tide.midnights[1], tide.zone), day);
    // The chart's day lines stand at the same midnights, named for their days.
    const TideChart chart = MakeTideChart(tide, std::nullopt, {});
    QCOMPARE(chart.days.size(), std::size_t(3));
    QCOMPARE(chart.days[2].at - chart.days[1].at, hours * 3600.0);
    // Such as "Sun 3-8" for the first row; the C locale keeps the day's name English whatever the
    // machine's language.
    QCOMPARE(chart.days[1].label, QLocale::c().toString(day, "ddd M-d"));
    QCOMPARE(chart.length, double((tide.end() - tide.start()).GetTotalSeconds()));
}

void TestTideDays::tableAndCsvInTheStationsZone()
{
    const ZoneGuard zone("Europe/Paris");
    const tides::Station station = openStation(kSanFrancisco);
    const ModelClock clock(CTime(0));
    const TideDays tide =
        ComputeTideDays(clock, &station, QDate(2026, 12, 21), 1, HeightUnits::Metres);
    QCOMPARE(TideTableCsv(tide), QString("Day,Time,Tide,Height,UTC offset\r\n"
                                         "Mon 12-21-2026,1:48 AM,Low,0.87 m,-08:00\r\n"
                                         "Mon 12-21-2026,8:10 AM,High,2.05 m,-08:00\r\n"
                                         "Mon 12-21-2026,3:18 PM,Low,-0.28 m,-08:00\r\n"
                                         "Mon 12-21-2026,10:38 PM,High,1.39 m,-08:00\r\n"));
    const auto rows = TideTableRows(tide);
    QCOMPARE(TideTableText({rows[1], rows[2]}), QString("Mon 12-21-2026\t8:10 AM\tHigh\t2.05 m\n"
                                                        "Mon 12-21-2026\t3:18 PM\tLow\t-0.28 m\n"));
}

void TestTideDays::heightsInFeet()
{
    const ZoneGuard zone("UTC");
    const tides::Station station = openStation(kSanFrancisco);
    const ModelClock clock(CTime(0));
    const TideDays tide =
        ComputeTideDays(clock, &station, QDate(2026, 12, 21), 1, HeightUnits::Feet);
    QCOMPARE(TideTableRows(tide)[1].height, QString("6.7 ft"));
    // The chart's curve and marks stand on a scale of feet, as its unit says.
    const TideChart chart = MakeTideChart(tide, std::nullopt, {});
    QCOMPARE(chart.unit, QString("ft"));
    QCOMPARE(chart.marks[1].height, QString("6.7 ft"));
    QVERIFY(std::abs(chart.marks[1].level - *tide.events[1].level / 0.3048) < 1e-9);
    QVERIFY(std::abs(chart.curve[10].y() - tide.curve[10].second / 0.3048) < 1e-9);
}

void TestTideDays::followsTheClockFormat()
{
    const ZoneGuard zone("UTC");
    const tides::Station station = openStation(kSanFrancisco);
    const ModelClock clock(CTime(0));
    // The format is one setting for the whole process, so the rows and the chart have to be made
    // while it is in force.
    SetClockFormat({true, DateOrder::DayMonthYear, '.', true});
    const TideDays tide =
        ComputeTideDays(clock, &station, QDate(2026, 12, 21), 1, HeightUnits::Metres);
    const auto rows = TideTableRows(tide);
    const TideChart chart = MakeTideChart(tide, std::nullopt, {});
    // Put back before the first comparison: a failing QCOMPARE leaves the function at once, and
    // the tests that follow would then run with this format.
    SetClockFormat({});
    QCOMPARE(rows[2].day, QString("Mon 21.12.2026"));
    QCOMPARE(rows[2].time, QString("15:18"));
    QCOMPARE(chart.days[0].label, QString("Mon 21.12"));
    QCOMPARE(chart.marks[2].time, QString("15:18"));
}

void TestTideDays::simpleModelHasFractionsAndItsCaption()
{
    const ZoneGuard zone("America/New_York");
    const CTime high = localTime(QDate(2026, 12, 21), 3, "America/New_York");
    const ModelClock clock(high);
    const TideDays tide =
        ComputeTideDays(clock, nullptr, QDate(2026, 12, 21), 1, HeightUnits::Metres);
    QVERIFY(tide.simpleModel);
    QCOMPARE(tide.place, QString("Deep Run"));
    QCOMPARE(TideTableCsv(tide), QString("Day,Time,Tide,Level,UTC offset\r\n"
                                         "Mon 12-21-2026,3:00 AM,High,1,-05:00\r\n"
                                         "Mon 12-21-2026,9:13 AM,Low,0,-05:00\r\n"
                                         "Mon 12-21-2026,3:25 PM,High,1,-05:00\r\n"
                                         "Mon 12-21-2026,9:38 PM,Low,0,-05:00\r\n"));
    for (const auto& [time, level] : tide.curve) {
        QVERIFY(level >= 0 && level <= 1);
    }
    // Each event within its minute of the curve's high or low.
    for (const TideEvent& event : tide.events) {
        QVERIFY(!event.level);
        QCOMPARE(ChartLevel(event), event.high ? 1.0 : 0.0);
        QVERIFY(std::abs(TwelfthsLevel(high, event.time) - ChartLevel(event)) < 1e-3);
    }
    // The rule of twelfths: a quarter of the range gone after a third of the half period.
    QCOMPARE(TwelfthsLevel(high, high + CTimeSpan(kHalfPeriodSeconds / 3)), 0.75);
    QCOMPARE(TwelfthsLevel(high, high + CTimeSpan(kHalfPeriodSeconds / 2)), 0.5);
    const TideChart chart = MakeTideChart(tide, std::nullopt, {});
    QVERIFY(!chart.datumZero);
    QVERIFY(chart.nights.empty());
    QCOMPARE(chart.marks.front().height, QString("High"));
    QVERIFY(SimpleModelCaption().contains("simple model"));
    QVERIFY(SimpleModelCaption().contains("not a prediction for a real station"));
}

void TestTideDays::nightsAndMoonOnTheChart()
{
    const ZoneGuard zone("UTC");
    const tides::Station station = openStation(kSanFrancisco);
    const ModelClock clock(CTime(0));
    const TideDays tide =
        ComputeTideDays(clock, &station, QDate(2026, 12, 20), 7, HeightUnits::Metres);
    // Nine o'clock at the station, although the process runs in UTC.
    const CTime present = localTime(QDate(2026, 12, 22), 9, "America/Los_Angeles");
    const TideChart chart = MakeTideChart(tide, present, "Now");
    // Midnight is dark in December: a night from the start, then one from each sunset.
    QCOMPARE(chart.nights.size(), std::size_t(8));
    QCOMPARE(chart.nights.front().first, 0.0);
    QCOMPARE(chart.nights.back().second, chart.length);
    for (std::size_t i = 0; i + 1 < chart.nights.size(); ++i) {
        const double night = chart.nights[i + 1].second - chart.nights[i + 1].first;
        // Only nights that lie whole inside the chart are measured. The first has already begun at
        // the opening midnight and is not looked at, and the last is cut off by the chart's end
        // and excused. From 4:53 PM to 7:21 AM is about 14 h 28 min.
        QVERIFY(i + 2 == chart.nights.size() || (night > 14 * 3600 && night < 15 * 3600));
    }
    QCOMPARE(chart.days[0].sun, QString("Sunrise 7:21 AM, Sunset 4:53 PM"));
    QCOMPARE(chart.days[0].sunShort, QString("\u21917:21 AM \u21934:53 PM"));
    // The full moon of 24 December 01:28 UTC falls on the 23rd in California.
    QCOMPARE(chart.moons.size(), std::size_t(1));
    QCOMPARE(chart.moons[0].quarter, TideChart::Quarter::Full);
    QCOMPARE(chart.moons[0].label, QString("Full moon 5:28 PM"));
    // The days start on the 20th, so days[3] is the 23rd; counted by the UTC date the moon would
    // stand a day later.
    QVERIFY(chart.moons[0].at > chart.days[3].at && chart.moons[0].at < chart.days[4].at);
    // From midnight on the 20th to 9:00 on the 22nd is 57 hours, so the marker stands at 205,200
    // s.
    QCOMPARE(chart.marker, std::optional<double>((present - tide.start()).GetTotalSeconds()));
    QCOMPARE(chart.markerLabel, QString("Now"));
    // A moment outside the days draws no line.
    QVERIFY(!MakeTideChart(tide, tide.end() + CTimeSpan(60), "Now").marker);
}

void TestTideDays::polarNightHasNoSunrise()
{
    const ZoneGuard zone("UTC");
    const tides::Station station = openStation(kBarrow);
    const ModelClock clock(CTime(0));
    // Neither day has a sunrise or a sunset, so the empty list of sun events cannot tell them
    // apart; the chart must find out whether the sun is up or down. Down gives one night and up
    // gives none.
    for (const auto& [day, sun] : {std::pair{QDate(2026, 12, 21), QString("Sun down all day")},
                                   std::pair{QDate(2026, 6, 21), QString("Sun up all day")}}) {
        const TideDays tide = ComputeTideDays(clock, &station, day, 1, HeightUnits::Metres);
        QVERIFY(tide.sun.empty());
        const TideChart chart = MakeTideChart(tide, std::nullopt, {});
        QCOMPARE(chart.days[0].sun, sun);
        QCOMPARE(chart.nights.size(), std::size_t(sun.contains("down") ? 1 : 0));
    }
}

void TestTideDays::captionNamesPlaceDatumAndDays()
{
    const ZoneGuard zone("UTC");
    const tides::Station station = openStation(kSanFrancisco);
    const ModelClock clock(CTime(0));
    const TideDays week =
        ComputeTideDays(clock, &station, QDate(2026, 12, 21), 3, HeightUnits::Feet);
    QCOMPARE(TideDaysCaption(week, station.info().datum),
             QString("San Francisco, San Francisco Bay, California \u00b7 heights in feet above "
                     "Mean Lower Low Water \u00b7 Mon 12-21 to Wed 12-23"));
    const TideDays day = ComputeTideDays(clock, nullptr, QDate(2026, 12, 21), 1, HeightUnits::Feet);
    QCOMPARE(TideDaysCaption(day, {}),
             QString("Deep Run \u00b7 the one-tide model, levels as a fraction of the range "
                     "\u00b7 Mon 12-21"));
    const tides::Catalogue catalogue;
    const tides::CurrentStation current =
        catalogue.current(catalogue.findCurrent("Deception Pass (Narrows) (Depth 47.1ft)").station);
    const QString flow = CurrentDaysCaption(ComputeCurrentDays(current, QDate(2026, 12, 21), 2));
    QVERIFY2(flow.startsWith("Deception Pass (Narrows)"), qPrintable(flow));
    QVERIFY2(flow.endsWith(" \u00b7 speeds in knots, flood above the zero line and ebb below "
                           "\u00b7 Mon 12-21 to Tue 12-22"),
             qPrintable(flow));
}

// The chart is checked as plain data and nothing is drawn, so an application without a GUI is
// enough.
QTEST_GUILESS_MAIN(TestTideDays)
#include "tst_tidedays.moc"
