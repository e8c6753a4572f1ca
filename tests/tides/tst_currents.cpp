#include "tides/harmonics.h"

#include <tcd.h>

#include <QDateTime>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>

using namespace std::chrono;
using tides::CurrentEvent;
using tides::CurrentEventType;
using tides::CurrentStation;
using tides::Instant;

namespace
{

// One constituent, M2 (equilibrium argument 0, node factor 1, 2026 and 2027), so every event
// can be worked by hand: the speed is mean + A·cos(ω·t), t from 1 January 2026 00:00 UTC.
constexpr double kM2Speed = 28.9841042;         // degrees per hour
const double kPeriod = 360.0 / kM2Speed * 3600; // seconds

constexpr const char* kPass = "Testing Pass (Depth 12.5ft) Current"; // 0.5 + 2 cos, 45°/225°
constexpr const char* kShoal = "Testing Shoal Current";              // 1.5 + cos: floods only
constexpr const char* kGate = "Testing Gate Current";                // sign·√|4 cos|, knots²
constexpr const char* kReach = "Testing Reach Current";              // Pass by offsets, one slack
constexpr const char* kCove = "Testing Cove Current";                // Pass by offsets, both
constexpr const char* kPier = "Testing Pier";                        // a tide station

constexpr int kReachFloodMinutes = 60, kReachEbbMinutes = -30, kReachSlackFloodMinutes = 20;
constexpr double kReachFlood = 0.5, kReachEbb = 2;
constexpr int kCoveSlackFloodMinutes = 10, kCoveSlackEbbMinutes = -15;

void start(TIDE_RECORD& record, NV_U_BYTE type, NV_INT32 reference, NV_INT16 tzfile,
           const char* name, const char* units)
{
    record = {};
    record.header.record_type = type;
    record.header.reference_station = reference;
    record.header.tzfile = tzfile;
    record.header.latitude = 48.4;
    record.header.longitude = -122.6;
    std::strncpy(record.header.name, name, ONELINER_LENGTH - 1);
    std::string unit = units;
    record.level_units = static_cast<NV_U_BYTE>(find_level_units(unit.data()));
    record.max_direction = 361;
    record.min_direction = 361;
    record.flood_begins = NULLSLACKOFFSET;
    record.ebb_begins = NULLSLACKOFFSET;
}

bool writeCurrents(const std::string& path)
{
    char m2[] = "M2";
    char* constituents[] = {m2};
    double speeds[] = {kM2Speed};
    float equilibrium[2] = {0, 0};
    float nodeFactor[2] = {1, 1};
    float* equilibria[] = {equilibrium};
    float* nodeFactors[] = {nodeFactor};
    std::string file = path;
    if (!create_tide_db(file.data(), 1, constituents, speeds, 2026, 2, equilibria, nodeFactors)) {
        return false;
    }
    DB_HEADER_PUBLIC header = get_tide_db_header();
    char zoneName[] = ":UTC";
    const auto zone = static_cast<NV_INT16>(find_or_add_tzfile(zoneName, &header));
    auto record = std::make_unique<TIDE_RECORD>();
    const auto reference = [&](const char* name, const char* units, float mean, float amplitude) {
        start(*record, REFERENCE_STATION, -1, zone, name, units);
        record->datum_offset = mean;
        record->amplitude[0] = amplitude;
        return add_tide_record(record.get(), &header);
    };
    bool written = true;
    start(*record, REFERENCE_STATION, -1, zone, kPass, "knots");
    record->datum_offset = 0.5F;
    record->amplitude[0] = 2;
    record->max_direction = 45;
    record->min_direction = 225;
    written = written && add_tide_record(record.get(), &header);
    written = written && reference(kShoal, "knots", 1.5F, 1);
    written = written && reference(kGate, "knots^2", 0, 4);

    start(*record, SUBORDINATE_STATION, 0, zone, kReach, "knots");
    record->max_time_add = 100; // hours·100 + minutes: 1 h
    record->min_time_add = kReachEbbMinutes;
    record->max_level_multiply = static_cast<float>(kReachFlood);
    record->min_level_multiply = static_cast<float>(kReachEbb);
    record->flood_begins = kReachSlackFloodMinutes;
    written = written && add_tide_record(record.get(), &header);

    start(*record, SUBORDINATE_STATION, 0, zone, kCove, "knots");
    record->flood_begins = kCoveSlackFloodMinutes;
    record->ebb_begins = kCoveSlackEbbMinutes;
    written = written && add_tide_record(record.get(), &header);

    written = written && reference(kPier, "meters", 2, 1);
    close_tide_db();
    return written;
}

Instant instant(double secondsSince2026)
{
    return Instant{seconds{1767225600 + std::llround(secondsSince2026)}};
}

QString describe(const std::vector<CurrentEvent>& events)
{
    static const char* kTypes[] = {"slack before flood", "slack before ebb", "max flood", "max ebb",
                                   "min flood",          "min ebb"};
    QStringList lines;
    for (const CurrentEvent& event : events) {
        lines << QStringLiteral("%1 %2 %3 %4")
                     .arg(QDateTime::fromSecsSinceEpoch(event.time.time_since_epoch().count(),
                                                        Qt::UTC)
                              .toString(Qt::ISODate))
                     .arg(QLatin1String(kTypes[static_cast<int>(event.type)]))
                     .arg(event.knots, 0, 'f', 3)
                     .arg(event.direction.value_or(-1));
    }
    return lines.join(QLatin1Char('\n'));
}

struct Expected {
    double at; // seconds from a maximum flood of the reference
    CurrentEventType type;
    double knots;
    int direction;
};

} // namespace

class TestCurrents : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void listedApartFromTides();
    void events_data();
    void events();
    void curvePassesThroughEvents_data();
    void curvePassesThroughEvents();

private:
    CurrentStation current(const char* name) const;

    QTemporaryDir m_dir;
    std::string m_file;
    std::unique_ptr<tides::Catalogue> m_catalogue;
};

void TestCurrents::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_file = m_dir.filePath(QStringLiteral("currents.tcd")).toStdString();
    QVERIFY(writeCurrents(m_file));
    m_catalogue = std::make_unique<tides::Catalogue>(std::vector<std::string>{m_file},
                                                     tides::StationCache(std::string()));
}

CurrentStation TestCurrents::current(const char* name) const
{
    const tides::StationLookup lookup = m_catalogue->findCurrent(name);
    if (lookup.outcome != tides::StationLookup::Outcome::Found) {
        throw tides::HarmonicsError(std::string("no current ") + name);
    }
    return m_catalogue->current(lookup.station);
}

void TestCurrents::listedApartFromTides()
{
    QCOMPARE(m_catalogue->currents("testing").size(), std::size_t{5});
    QCOMPARE(m_catalogue->stations("testing").size(), std::size_t{1});
    QCOMPARE(m_catalogue->find(kPass).outcome, tides::StationLookup::Outcome::NotTide);
    QCOMPARE(m_catalogue->findCurrent(kPier).outcome, tides::StationLookup::Outcome::NotTide);
    QCOMPARE(m_catalogue->findCurrent("testing").outcome, tides::StationLookup::Outcome::Ambiguous);
    QVERIFY_THROWS_EXCEPTION(tides::HarmonicsError,
                             m_catalogue->current(m_catalogue->stations(kPier).front()));
    const CurrentStation pass = current(kPass);
    QCOMPARE(pass.floodDirection(), std::optional(45));
    QCOMPARE(pass.ebbDirection(), std::optional(225));
    QCOMPARE(pass.depthFeet(), std::optional(12.5));
    QVERIFY(!pass.hydraulic());
    QVERIFY(!pass.rotaryComponent());
    QVERIFY(current(kGate).hydraulic());
    QCOMPARE(current(kShoal).depthFeet(), std::nullopt);
    QVERIFY(tides::namesRotaryComponent("Nantucket Shoals (rotary), north component Current"));
}

void TestCurrents::events_data()
{
    QTest::addColumn<QString>("station");
    QTest::addColumn<std::vector<Expected>>("expected");
    using T = CurrentEventType;
    // 0.5 + 2 cos(ωt) is zero where cos(ωt) = −1/4.
    const double turn = std::acos(-0.25) / (2 * std::numbers::pi) * kPeriod;
    const double half = kPeriod / 2;
    QTest::newRow("harmonic") << QString::fromLatin1(kPass)
                              << std::vector<Expected>{
                                     {0, T::MaxFlood, 2.5, 45},
                                     {turn, T::SlackBeforeEbb, 0, -1},
                                     {half, T::MaxEbb, -1.5, 225},
                                     {kPeriod - turn, T::SlackBeforeFlood, 0, -1}};
    QTest::newRow("no slack: minimum flood")
        << QString::fromLatin1(kShoal)
        << std::vector<Expected>{{0, T::MaxFlood, 2.5, -1}, {half, T::MinFlood, 0.5, -1}};
    QTest::newRow("hydraulic: sign·√|sum|")
        << QString::fromLatin1(kGate)
        << std::vector<Expected>{{0, T::MaxFlood, 2, -1},
                                 {kPeriod / 4, T::SlackBeforeEbb, 0, -1},
                                 {half, T::MaxEbb, -2, -1},
                                 {3 * kPeriod / 4, T::SlackBeforeFlood, 0, -1}};
    // The omitted slack before ebb is where the half-cosine from 1.25 kn to −3 kn crosses zero,
    // not the reference's slack moved by nothing.
    const double flood = 60.0 * kReachFloodMinutes;
    const double ebb = half + 60.0 * kReachEbbMinutes;
    const double crossing =
        flood + std::acos(1 - 2 * 1.25 / 4.25) / std::numbers::pi * (ebb - flood);
    QTest::newRow("offsets, slack before ebb omitted")
        << QString::fromLatin1(kReach)
        << std::vector<Expected>{
               {flood, T::MaxFlood, 2.5 * kReachFlood, -1},
               {crossing, T::SlackBeforeEbb, 0, -1},
               {ebb, T::MaxEbb, -1.5 * kReachEbb, -1},
               {kPeriod - turn + 60.0 * kReachSlackFloodMinutes, T::SlackBeforeFlood, 0, -1}};
    QTest::newRow("offsets, both slacks")
        << QString::fromLatin1(kCove)
        << std::vector<Expected>{
               {0, T::MaxFlood, 2.5, -1},
               {turn + 60.0 * kCoveSlackEbbMinutes, T::SlackBeforeEbb, 0, -1},
               {half, T::MaxEbb, -1.5, -1},
               {kPeriod - turn + 60.0 * kCoveSlackFloodMinutes, T::SlackBeforeFlood, 0, -1}};
}

void TestCurrents::events()
{
    QFETCH(QString, station);
    QFETCH(std::vector<Expected>, expected);
    const CurrentStation current = this->current(station.toUtf8().constData());
    // Ten periods into January: clear of New Year's blend.
    const double cycle = 30 * kPeriod;
    const std::vector<CurrentEvent> events =
        current.events(instant(cycle - 60), instant(cycle + kPeriod - 60));
    QVERIFY2(events.size() == expected.size(), qPrintable(describe(events)));
    for (std::size_t i = 0; i < events.size(); ++i) {
        const CurrentEvent& event = events[i];
        const Expected& want = expected[i];
        const auto offBy = std::abs(event.time.time_since_epoch().count() -
                                    instant(cycle + want.at).time_since_epoch().count());
        QVERIFY2(event.type == want.type && offBy <= 2 &&
                     std::abs(event.knots - want.knots) < 1e-3 &&
                     event.direction.value_or(-1) ==
                         (station == QLatin1String(kPass) ? want.direction : -1),
                 qPrintable(describe(events)));
    }
}

void TestCurrents::curvePassesThroughEvents_data()
{
    QTest::addColumn<QString>("station");
    for (const char* name : {kPass, kGate, kReach, kCove}) {
        QTest::newRow(name) << QString::fromLatin1(name);
    }
}

void TestCurrents::curvePassesThroughEvents()
{
    QFETCH(QString, station);
    const CurrentStation current = this->current(station.toUtf8().constData());
    const Instant from = instant(100 * kPeriod);
    for (const CurrentEvent& event : current.events(from, from + days{2})) {
        if (!tides::isSlack(event.type)) {
            QVERIFY2(std::abs(current.speed(event.time) - event.knots) < 0.01,
                     qPrintable(describe({event})));
            continue;
        }
        // Ebb just before a slack before flood, flood just after it (and the other way round);
        // a hydraulic speed is too steep there to be near zero a second off.
        const bool flood = event.type == CurrentEventType::SlackBeforeFlood;
        QVERIFY2((current.speed(event.time - seconds{30}) < 0) == flood &&
                     (current.speed(event.time + seconds{30}) > 0) == flood,
                 qPrintable(describe({event})));
    }
    QVERIFY_THROWS_EXCEPTION(tides::HarmonicsError, current.speed(Instant{} + days{365 * 60}));
}

QTEST_GUILESS_MAIN(TestCurrents)
#include "tst_currents.moc"
