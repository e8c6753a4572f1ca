#include "app/core/alertsettings.h"
#include "app/core/currentdays.h"
#include "app/core/preferences.h"
#include "app/core/reminders.h"
#include "app/window/tidealerts.h"
#include "platform/profile.h"
#include "platform/wallclockalarm.h"
#include "support/fakeclock.h"
#include "support/zoneguard.h"
#include "tides/harmonics.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <ctime>
#include <optional>
#include <vector>

namespace
{

// The one-tide model's reference high water, 2001-09-09 02:00:00 UTC.
constexpr std::int64_t kHigh = 1'000'000'800;
constexpr std::int64_t kHalf = 22350;
constexpr std::int64_t kMinute = 60;

// The n-th high or low after the reference, in seconds after it, at the minute it is shown:
// the lows 6 h 12 min 30 s on fall on a half minute, which goes up.
constexpr std::int64_t Tide(std::int64_t n)
{
    return (n * kHalf + 30) / kMinute * kMinute;
}

std::vector<TideEvent> Events(CTime from, CTime to)
{
    return TideEvents(CTime(kHigh), from, to);
}

AlertSettings Asking(bool high, bool low, int minutes = 30)
{
    AlertSettings settings;
    settings.beforeHigh = high;
    settings.beforeLow = low;
    settings.minutes = minutes;
    return settings;
}

} // namespace

Q_DECLARE_METATYPE(AlertSettings)
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(HeightUnits)

class TestAlerts : public QObject
{
    Q_OBJECT

private slots:
    void nextReminder_data();
    void nextReminder();
    void remindsOnceAcrossClockJumpsAndSuspend();
    void offSetsNoAlarm();
    void settingsStoredAndClamped_data();
    void settingsStoredAndClamped();
    void texts_data();
    void texts();
    void wallClockAlarmRings();
    void remindsBeforeSlackWater();
    void remindsBeforeTheWaterPassesALevel_data();
    void remindsBeforeTheWaterPassesALevel();

private:
    const ZoneGuard m_zone{"UTC"};
};

void TestAlerts::nextReminder_data()
{
    QTest::addColumn<AlertSettings>("settings");
    QTest::addColumn<std::int64_t>("now");       // seconds after the reference high
    QTest::addColumn<std::int64_t>("lastShown"); // a tide's seconds after the reference, or -1
    QTest::addColumn<std::int64_t>("tide");      // the reminder's tide after the reference, or -1
    QTest::addColumn<bool>("high");

    const AlertSettings both = Asking(true, true);
    QTest::newRow("before low water only")
        << Asking(false, true) << std::int64_t(60) << std::int64_t(-1) << Tide(1) << false;
    QTest::newRow("before high water only, the low skipped")
        << Asking(true, false) << std::int64_t(60) << std::int64_t(-1) << Tide(2) << true;
    QTest::newRow("both: the next tide")
        << both << Tide(1) + 60 << std::int64_t(-1) << Tide(2) << true;
    QTest::newRow("due exactly now")
        << both << Tide(1) - 30 * kMinute << std::int64_t(-1) << Tide(1) << false;
    QTest::newRow("missed by 15 minutes: still shown")
        << both << Tide(1) - 15 * kMinute << std::int64_t(-1) << Tide(1) << false;
    QTest::newRow("missed by 15 minutes and a second: dropped")
        << both << Tide(1) - 15 * kMinute + 1 << std::int64_t(-1) << Tide(2) << true;
    QTest::newRow("already shown: the one after")
        << both << Tide(1) - 20 * kMinute << Tide(1) << Tide(2) << true;
    QTest::newRow("four hours before, well ahead")
        << Asking(true, true, 240) << Tide(1) - 241 * kMinute << std::int64_t(-1) << Tide(1)
        << false;
    QTest::newRow("nothing asked") << Asking(false, false) << std::int64_t(60) << std::int64_t(-1)
                                   << std::int64_t(-1) << false;
}

void TestAlerts::nextReminder()
{
    QFETCH(AlertSettings, settings);
    QFETCH(std::int64_t, now);
    QFETCH(std::int64_t, lastShown);
    QFETCH(std::int64_t, tide);
    QFETCH(bool, high);

    const CTime present(kHigh + now);
    const std::vector<TideEvent> events =
        Events(CTime(present.GetTime() - 3600), present + ReminderLookAhead());
    const std::optional<Reminder> next =
        NextReminder(events, settings, present, lastShown < 0 ? CTime() : CTime(kHigh + lastShown));
    QCOMPARE(next.has_value(), tide >= 0);
    if (next) {
        QCOMPARE(next->tide.time.GetTime() - kHigh, tide);
        QCOMPARE(next->tide.high, high);
        QCOMPARE(next->due.GetTime(), kHigh + tide - settings.minutes * kMinute);
    }
}

// One alarm, set for the next reminder; each reminder shown once, at its time or up to 15
// minutes late, whatever the clock does in between.
void TestAlerts::remindsOnceAcrossClockJumpsAndSuspend()
{
    FakeClock clock(kHigh + 2 * 3600);
    std::vector<std::int64_t> shown; // tides shown, seconds after the reference
    std::vector<std::optional<std::int64_t>> alarms;
    TideAlerts alerts(
        Events,
        [&](const Reminder& reminder) { shown.push_back(reminder.tide.time.GetTime() - kHigh); },
        [&](std::optional<CTime> at) {
            alarms.push_back(at ? std::optional(at->GetTime() - kHigh) : std::nullopt);
        });
    alerts.SetSettings(Asking(true, true));
    QCOMPARE(alarms.size(), std::size_t(1));
    QCOMPARE(alarms.back(), std::optional(Tide(1) - 30 * kMinute));
    QVERIFY(shown.empty());

    // The clock set back an hour rings the alarm: nothing is due, the same alarm again.
    clock.Set(kHigh + 3600);
    alerts.Reschedule();
    QVERIFY(shown.empty());
    QCOMPARE(alarms.back(), std::optional(Tide(1) - 30 * kMinute));

    // On time: the low water's reminder, then the alarm for the next high's.
    clock.Set(kHigh + Tide(1) - 30 * kMinute);
    alerts.Reschedule();
    QCOMPARE(shown, std::vector<std::int64_t>{Tide(1)});
    QCOMPARE(alarms.back(), std::optional(Tide(2) - 30 * kMinute));
    // A ring too many (a clock change) shows nothing twice.
    alerts.Reschedule();
    QCOMPARE(shown.size(), std::size_t(1));

    // A suspend sleeps through the high's reminder and wakes 10 minutes after it: still
    // shown, late.
    clock.Set(kHigh + Tide(2) - 20 * kMinute);
    alerts.Reschedule();
    QCOMPARE(shown, (std::vector<std::int64_t>{Tide(1), Tide(2)}));

    // A long suspend: the low's reminder 2 hours late is dropped, the next high's is awaited.
    clock.Set(kHigh + Tide(3) + 90 * kMinute);
    alerts.Reschedule();
    QCOMPARE(shown.size(), std::size_t(2));
    QCOMPARE(alarms.back(), std::optional(Tide(4) - 30 * kMinute));

    // The settings changed to the low water alone: the high's alarm gives way.
    alerts.SetSettings(Asking(false, true));
    QCOMPARE(alarms.back(), std::optional(Tide(5) - 30 * kMinute));
    QCOMPARE(shown.size(), std::size_t(2));
}

void TestAlerts::offSetsNoAlarm()
{
    FakeClock clock(kHigh);
    int shown = 0;
    std::vector<std::optional<CTime>> alarms;
    int asked = 0;
    TideAlerts alerts(
        [&](CTime from, CTime to) {
            ++asked;
            return Events(from, to);
        },
        [&](const Reminder&) { ++shown; }, [&](std::optional<CTime> at) { alarms.push_back(at); });
    alerts.SetSettings(Asking(true, true));
    alerts.SetSettings(Asking(false, false));
    QVERIFY(!alarms.back().has_value());
    // Off, the tide is not even looked at.
    const int looks = asked;
    clock.Advance(Tide(10));
    alerts.Reschedule();
    QCOMPARE(asked, looks);
    QCOMPARE(shown, 0);
}

void TestAlerts::settingsStoredAndClamped_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<AlertSettings>("read");

    AlertSettings defaults;
    QTest::newRow("no keys: off, 30 minutes")
        << QByteArray("[Ondavel]\nLocation=Pier\n[Preferences]\nClock=24\n") << defaults;
    AlertSettings all = Asking(true, true, 45);
    all.keepInStatusArea = true;
    QTest::newRow("all set")
        << QByteArray(
               "[Preferences]\nRemindHigh=1\nRemindLow=1\nRemindMinutes=45\nKeepInStatusArea=1\n")
        << all;
    AlertSettings slack;
    slack.beforeSlack = true;
    QTest::newRow("before slack water") << QByteArray("[Preferences]\nRemindSlack=1\n") << slack;
    AlertSettings level;
    level.beforeLevel = true;
    level.levelMetres = 1.25;
    level.levelAbove = true;
    QTest::newRow("before the water rises above a level")
        << QByteArray("[Preferences]\nRemindLevel=1\nRemindLevelMetres=1.25\nRemindLevelAbove=1\n")
        << level;
    level.levelMetres = 0;
    level.levelAbove = false;
    QTest::newRow("an unreadable level reads as 0")
        << QByteArray("[Preferences]\nRemindLevel=1\nRemindLevelMetres=nan\n") << level;
    level.levelMetres = -AlertSettings::kMaxLevelMetres;
    QTest::newRow("a level out of reach is brought into it")
        << QByteArray("[Preferences]\nRemindLevel=1\nRemindLevelMetres=-1e9\n") << level;
    QTest::newRow("too few minutes")
        << QByteArray("[Preferences]\nRemindHigh=1\nRemindMinutes=1\n") << Asking(true, false, 5);
    QTest::newRow("too many minutes")
        << QByteArray("[preferences]\nremindlow=1\nRemindMinutes=9999\n")
        << Asking(false, true, 240);
}

void TestAlerts::settingsStoredAndClamped()
{
    QFETCH(QByteArray, file);
    QFETCH(AlertSettings, read);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ebbmark.INI"));
    QFile settings(path);
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write(file);
    settings.close();
    CProfile profile(path);
    const Preferences loaded = LoadPreferences(profile);
    QCOMPARE(loaded.alerts, read);

    // Stored with the other preferences and read back, the rest of the file kept.
    Preferences changed = loaded;
    changed.alerts.beforeHigh = !changed.alerts.beforeHigh;
    changed.alerts.keepInStatusArea = !changed.alerts.keepInStatusArea;
    QVERIFY(StorePreferences(profile, changed));
    QCOMPARE(LoadPreferences(profile), changed);
    QVERIFY(settings.open(QIODevice::ReadOnly));
    QVERIFY(settings.readAll().startsWith(file.left(file.indexOf('\n') + 1)));
}

// Slack waters of a current station take the place of high waters: each reminded the minutes
// before it, with the words for slack.
void TestAlerts::remindsBeforeSlackWater()
{
    const tides::Catalogue harmonics;
    const tides::StationLookup lookup =
        harmonics.findCurrent("Deception Pass (Narrows) (Depth 47.1ft)");
    QCOMPARE(lookup.outcome, tides::StationLookup::Outcome::Found);
    const tides::CurrentStation station = harmonics.current(lookup.station);
    FakeClock clock(kHigh);
    const std::vector<TideEvent> slacks = SlackWaters(station, CTime(kHigh), CTime(kHigh + 86400));
    QVERIFY(slacks.size() >= 3);
    std::vector<CTime> shown;
    std::optional<CTime> alarm;
    TideAlerts alerts([&](CTime from, CTime to) { return SlackWaters(station, from, to); },
                      [&](const Reminder& reminder) { shown.push_back(reminder.tide.time); },
                      [&](std::optional<CTime> at) { alarm = at; });
    alerts.SetSettings(Asking(true, false, 20));
    const CTime first = slacks.front().time;
    QCOMPARE(alarm, std::optional(CTime(first.GetTime() - 20 * kMinute)));
    clock.Set(alarm->GetTime());
    alerts.Reschedule();
    QCOMPARE(shown, std::vector<CTime>{first});
    QCOMPARE(alarm, std::optional(CTime(slacks[1].time.GetTime() - 20 * kMinute)));
    const Reminder reminder{slacks.front(), CTime(first.GetTime() - 20 * kMinute)};
    QVERIFY(SlackReminderSummary(reminder, "Deception Pass")
                .startsWith("Deception Pass: slack water at "));
    QCOMPARE(ReminderBody(reminder, CTime(first.GetTime() - 20 * kMinute), HeightUnits::Feet),
             QString("In 20 minutes."));
}

void TestAlerts::remindsBeforeTheWaterPassesALevel_data()
{
    QTest::addColumn<bool>("above");
    QTest::addColumn<QString>("words");
    QTest::newRow("falls below") << false << "San Francisco: the water falls below 1.00 m at ";
    QTest::newRow("rises above") << true << "San Francisco: the water rises above 1.00 m at ";
}

// The starts of the level's windows take the place of high waters: the water crosses the level
// there, going the asked way, and each is reminded the minutes before it.
void TestAlerts::remindsBeforeTheWaterPassesALevel()
{
    QFETCH(bool, above);
    QFETCH(QString, words);
    const tides::Catalogue harmonics;
    const tides::StationLookup lookup =
        harmonics.find("San Francisco, San Francisco Bay, California");
    QCOMPARE(lookup.outcome, tides::StationLookup::Outcome::Found);
    const tides::Station station = harmonics.station(lookup.station);
    FakeClock clock(kHigh);
    AlertSettings settings = Asking(false, false, 20);
    settings.beforeLevel = true;
    settings.levelMetres = 1;
    settings.levelAbove = above;
    const std::vector<TideEvent> starts =
        LevelReminderEvents(station, settings, CTime(kHigh), CTime(kHigh + 2 * 86400));
    QVERIFY(starts.size() >= 2);
    for (const TideEvent& start : starts) {
        const auto levelAt = [&](std::int64_t seconds) {
            return station.level(
                tides::Instant(std::chrono::seconds(start.time.GetTime() + seconds)));
        };
        QVERIFY(!start.level);
        QCOMPARE(levelAt(-5 * kMinute) < 1, above);
        QCOMPARE(levelAt(5 * kMinute) > 1, above);
    }
    // Under way at the start of the span: no reminder of it.
    QVERIFY(LevelReminderEvents(station, settings, CTime(starts[0].time.GetTime() + kMinute),
                                CTime(kHigh + 2 * 86400))
                .front()
                .time == starts[1].time);

    std::vector<CTime> shown;
    std::optional<CTime> alarm;
    TideAlerts alerts(
        [&](CTime from, CTime to) { return LevelReminderEvents(station, settings, from, to); },
        [&](const Reminder& reminder) { shown.push_back(reminder.tide.time); },
        [&](std::optional<CTime> at) { alarm = at; });
    alerts.SetSettings(Asking(true, false, 20));
    QCOMPARE(alarm, std::optional(CTime(starts[0].time.GetTime() - 20 * kMinute)));
    clock.Set(alarm->GetTime());
    alerts.Reschedule();
    QCOMPARE(shown, std::vector<CTime>{starts[0].time});
    QCOMPARE(alarm, std::optional(CTime(starts[1].time.GetTime() - 20 * kMinute)));

    const Reminder reminder{starts[0], *alarm};
    QVERIFY(LevelReminderSummary(reminder, "San Francisco", settings, HeightUnits::Metres)
                .startsWith(words));
}

void TestAlerts::texts_data()
{
    QTest::addColumn<std::optional<double>>("level");
    QTest::addColumn<HeightUnits>("units");
    QTest::addColumn<std::int64_t>("before"); // seconds from now to the tide
    QTest::addColumn<QString>("body");

    QTest::newRow("half an hour ahead, a height")
        << std::optional(2.314) << HeightUnits::Metres << 30 * kMinute << "In 30 minutes, 2.31 m.";
    QTest::newRow("in feet") << std::optional(2.314) << HeightUnits::Feet << 30 * kMinute
                             << "In 30 minutes, 7.6 ft.";
    QTest::newRow("a minute ahead, no height")
        << std::optional<double>() << HeightUnits::Metres << kMinute << "In 1 minute.";
    QTest::newRow("shown late, after the tide")
        << std::optional(-0.08) << HeightUnits::Metres << -5 * kMinute << "5 minutes ago, -0.08 m.";
}

void TestAlerts::texts()
{
    QFETCH(std::optional<double>, level);
    QFETCH(HeightUnits, units);
    QFETCH(std::int64_t, before);
    QFETCH(QString, body);
    // 2001-09-09 03:15 PM UTC.
    const CTime tide(1'000'048'500);
    const Reminder reminder{{tide, true, level}, CTime(tide.GetTime() - 30 * kMinute)};
    QCOMPARE(ReminderSummary(reminder, QStringLiteral("DEEP RUN")),
             QStringLiteral("DEEP RUN: high water at 3:15 PM"));
    QCOMPARE(ReminderBody(reminder, CTime(tide.GetTime() - before), units), body);
}

// The real alarm, on the system's clock: an instant just ahead rings once it comes, one
// already past at once; a cancelled one never.
void TestAlerts::wallClockAlarmRings()
{
    WallClockAlarm alarm;
    QSignalSpy rang(&alarm, &WallClockAlarm::rang);
    QVERIFY(alarm.SetAt(std::time(nullptr) - 3600));
    QVERIFY(rang.wait(2000));

    QVERIFY(alarm.SetAt(std::time(nullptr) + 1));
    QVERIFY(rang.wait(5000));
    QCOMPARE(rang.count(), 2);

    QVERIFY(alarm.SetAt(std::time(nullptr) + 1));
    alarm.Cancel();
    QVERIFY(!rang.wait(2500));
}

QTEST_GUILESS_MAIN(TestAlerts)
#include "tst_alerts.moc"
