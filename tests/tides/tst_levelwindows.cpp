#include "tides/levelwindows.h"
#include "tides/referencemodel.h"

#include <QDateTime>
#include <QTest>
#include <QTimeZone>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>

using namespace std::chrono;
using tides::Instant;
using tides::LevelSide;
using tides::TimeSpan;

Q_DECLARE_METATYPE(tides::LevelSide)

namespace
{

Instant utc(const char* iso)
{
    return Instant{
        seconds{QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate).toSecsSinceEpoch()}};
}

QString text(Instant time)
{
    return QDateTime::fromSecsSinceEpoch(time.time_since_epoch().count(), QTimeZone::utc())
        .toString(Qt::ISODate);
}

// M2 and S2 about 2.0 m above the datum: highs from 2.7 to 3.3 m, lows from 0.7 to 1.3 m,
// springs and neaps a week apart, in 2026 and 2027.
tides::Station testStation(double latitude)
{
    const auto constituent = [](double degreesPerHour, double amplitude, double phase) {
        tides::Constituent wave;
        wave.speed = degreesPerHour * std::numbers::pi / 180 / 3600;
        wave.amplitude = amplitude;
        wave.phase = phase;
        wave.nodeFactor = {1, 1};
        wave.equilibrium = {0, 0};
        return wave;
    };
    tides::StationInfo info;
    info.name = "Test Harbour";
    info.latitude = latitude;
    info.longitude = 10;
    info.timeZone = "Europe/Paris";
    info.firstYear = 2026;
    info.lastYear = 2027;
    return tides::Station(std::make_shared<tides::ReferenceModel>(
        info, 2.0, 2026,
        std::vector{constituent(28.9841042, 1.0, 0.3), constituent(30.0, 0.3, 1.1)}));
}

bool inside(double level, double threshold, LevelSide side)
{
    return side == LevelSide::Below ? level < threshold : level > threshold;
}

} // namespace

class TestLevelWindows : public QObject
{
    Q_OBJECT

private slots:
    void windowsFollowTheCurve_data();
    void windowsFollowTheCurve();
    void daylightClipsTheWindows_data();
    void daylightClipsTheWindows();
};

void TestLevelWindows::windowsFollowTheCurve_data()
{
    QTest::addColumn<double>("level");
    QTest::addColumn<LevelSide>("side");
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("expected"); // windows; -1: one for each low (or high) in the stretch

    QTest::newRow("below, between every high and low")
        << 2.0 << LevelSide::Below << QStringLiteral("2026-05-01T00:00:00Z") << -1;
    QTest::newRow("above, between every high and low")
        << 2.0 << LevelSide::Above << QStringLiteral("2026-05-01T00:00:00Z") << -1;
    QTest::newRow("below, above every high: the whole stretch")
        << 3.5 << LevelSide::Below << QStringLiteral("2026-05-01T00:00:00Z") << 1;
    QTest::newRow("above, above every high: none")
        << 3.5 << LevelSide::Above << QStringLiteral("2026-05-01T00:00:00Z") << 0;
    QTest::newRow("below, below every low: none")
        << 0.5 << LevelSide::Below << QStringLiteral("2026-05-01T00:00:00Z") << 0;
    QTest::newRow("above, below every low: the whole stretch")
        << 0.5 << LevelSide::Above << QStringLiteral("2026-05-01T00:00:00Z") << 1;
    // Only the lower lows and neap tides cross it: some lows give no window.
    QTest::newRow("below, near the lows")
        << 0.9 << LevelSide::Below << QStringLiteral("2026-05-01T00:00:00Z") << -2;
    // Over midnight and the change to summer time in Paris (01:00 UTC, 29 March 2026).
    QTest::newRow("over the change of summer time")
        << 2.0 << LevelSide::Below << QStringLiteral("2026-03-28T12:00:00Z") << -1;
    // Over New Year, where the yearly tables change.
    QTest::newRow("over New Year")
        << 2.0 << LevelSide::Above << QStringLiteral("2026-12-29T00:00:00Z") << -1;
}

// Every window starts and ends where the curve crosses the level, the water is on the
// level's side inside and on the other side between windows.
void TestLevelWindows::windowsFollowTheCurve()
{
    QFETCH(double, level);
    QFETCH(LevelSide, side);
    QFETCH(QString, from);
    QFETCH(int, expected);
    const tides::Station station = testStation(48);
    const Instant start = utc(qPrintable(from));
    const Instant end = start + days{15};
    const auto windows = tides::LevelWindows(station, level, side, start, end);

    if (expected >= 0) {
        QCOMPARE(windows.size(), std::size_t(expected));
    } else {
        std::size_t turns = 0;
        for (const tides::Extreme& extreme : station.extremes(start, end)) {
            turns += (extreme.high == (side == LevelSide::Above)) ? 1 : 0;
        }
        if (expected == -1) {
            // Windows cut at either end of the stretch may add one.
            QVERIFY2(
                windows.size() >= turns && windows.size() <= turns + 1,
                qPrintable(QStringLiteral("%1 windows, %2 turns").arg(windows.size()).arg(turns)));
        } else {
            QVERIFY(!windows.empty() && windows.size() < turns);
        }
    }
    Instant gapStart = start;
    for (const TimeSpan& window : windows) {
        QVERIFY(window.start < window.end);
        QVERIFY(window.start >= gapStart);
        // The water is on the level's side from a window's first second to its last.
        if (window.start != start) {
            QVERIFY2(inside(station.level(window.start), level, side) &&
                         !inside(station.level(window.start - seconds{1}), level, side),
                     qPrintable(text(window.start)));
        }
        if (window.end != end) {
            QVERIFY2(!inside(station.level(window.end), level, side) &&
                         inside(station.level(window.end - seconds{1}), level, side),
                     qPrintable(text(window.end)));
        }
        for (Instant time = window.start; time < window.end; time += minutes{7}) {
            QVERIFY2(inside(station.level(time), level, side), qPrintable(text(time)));
        }
        for (Instant time = gapStart; time < window.start; time += minutes{7}) {
            QVERIFY2(!inside(station.level(time), level, side), qPrintable(text(time)));
        }
        gapStart = window.end;
    }
    for (Instant time = gapStart; time < end; time += minutes{7}) {
        QVERIFY2(!inside(station.level(time), level, side), qPrintable(text(time)));
    }
}

void TestLevelWindows::daylightClipsTheWindows_data()
{
    QTest::addColumn<double>("latitude");
    QTest::addColumn<QString>("from");
    QTest::addColumn<double>("altitude");
    QTest::addColumn<QString>("daylight"); // "all", "none" or "part"

    QTest::newRow("days and nights") << 48.0 << QStringLiteral("2026-05-01T00:00:00Z")
                                     << tides::kSunriseAltitude << QStringLiteral("part");
    QTest::newRow("civil twilight") << 48.0 << QStringLiteral("2026-05-01T00:00:00Z")
                                    << tides::kCivilTwilightAltitude << QStringLiteral("part");
    QTest::newRow("polar day") << 78.0 << QStringLiteral("2026-06-10T00:00:00Z")
                               << tides::kSunriseAltitude << QStringLiteral("all");
    QTest::newRow("polar night") << 78.0 << QStringLiteral("2026-12-10T00:00:00Z")
                                 << tides::kSunriseAltitude << QStringLiteral("none");
}

void TestLevelWindows::daylightClipsTheWindows()
{
    QFETCH(double, latitude);
    QFETCH(QString, from);
    QFETCH(double, altitude);
    QFETCH(QString, daylight);
    const tides::Station station = testStation(latitude);
    const Instant start = utc(qPrintable(from));
    const Instant end = start + days{7};
    const auto windows = tides::LevelWindows(station, 2.0, LevelSide::Below, start, end);
    const auto light = tides::DaylightSpans(latitude, 10, start, end, altitude);
    const auto clipped = tides::CommonSpans(windows, light);

    if (daylight == u"all") {
        QCOMPARE(light.size(), std::size_t(1));
        QCOMPARE(clipped.size(), windows.size());
        for (std::size_t i = 0; i < clipped.size(); ++i) {
            QVERIFY(clipped[i].start == windows[i].start && clipped[i].end == windows[i].end);
        }
        return;
    }
    if (daylight == u"none") {
        QVERIFY(light.empty());
        QVERIFY(clipped.empty());
        return;
    }
    QCOMPARE(light.size(), std::size_t(7));
    QVERIFY(!clipped.empty() && clipped.size() <= windows.size() + light.size());
    // Each part lies in a window and in daylight, and every moment of both is in a part.
    for (Instant time = start; time < end; time += minutes{5}) {
        const auto covers = [time](const std::vector<TimeSpan>& spans) {
            return std::any_of(spans.begin(), spans.end(), [time](const TimeSpan& span) {
                return span.start <= time && time < span.end;
            });
        };
        QCOMPARE(covers(clipped), covers(windows) && covers(light));
        QCOMPARE(covers(light), tides::SunUp(time, latitude, 10, altitude));
    }
}

QTEST_APPLESS_MAIN(TestLevelWindows)
#include "tst_levelwindows.moc"
