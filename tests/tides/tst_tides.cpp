#include "tcdfixture.h"

#include "tides/harmonics.h"
#include "tides/referencemodel.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <chrono>
#include <cmath>

using namespace std::chrono;
using tides::Extreme;
using tides::Harmonics;
using tides::Instant;
using tides::StationLookup;

Q_DECLARE_METATYPE(Instant)

namespace
{

constexpr const char* kBoston = "Boston, Boston Harbor, Massachusetts";
constexpr const char* kPensacola = "Pensacola, Florida";
constexpr const char* kSanFrancisco = "San Francisco, San Francisco Bay, California";
// The ½ is one byte in ISO 8859-1 and two in UTF-8, so finding the pier or its annex also tests
// how a letter outside ASCII is handled.
constexpr const char* kPier = "Pier 22\u00BD, Testing Bay";
constexpr const char* kAnnex = "Pier 22\u00BD Annex, Testing Bay";

// Times of the hand-worked values are to the second; levels to the tenth of a millimetre.
constexpr seconds kTimeTolerance{2};
// In metres. The expected levels have four decimals, so their own rounding, at most 0.00005, uses
// up a quarter of this.
constexpr double kLevelTolerance = 0.0002;

// The text must end in Z, or QDateTime would take it for local time and the result would depend on
// the machine's zone. A fraction of a second is dropped: 13:55:14.544 becomes 13:55:14.
Instant utc(const char* iso)
{
    const QDateTime time = QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate);
    return Instant{seconds{time.toSecsSinceEpoch()}};
}

// Writes extremes in the form that referenceExtremes_data() uses for its expected texts, kind,
// time and level with four decimals, so that the message of a failed test can be held against the
// row line by line.
QString describe(const std::vector<Extreme>& extremes)
{
    QStringList lines;
    for (const Extreme& extreme : extremes) {
        lines << QStringLiteral("%1 %2 %3")
                     .arg(extreme.high ? QStringLiteral("High") : QStringLiteral("Low"))
                     .arg(QDateTime::fromSecsSinceEpoch(extreme.time.time_since_epoch().count(),
                                                        QTimeZone::utc())
                              .toString(Qt::ISODate))
                     .arg(extreme.level, 0, 'f', 4);
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// QtTest runs every private slot as a test, apart from initTestCase() and the _data() slots, and
// runs a test once for each row of the _data() slot of its name. A helper such as harmonicsFor()
// must therefore stay outside the slots.
class TestTides : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void referenceLevel_data();
    void referenceLevel();
    void referenceExtremes_data();
    void referenceExtremes();
    void subordinateOffsets();
    void newYearWithoutJump_data();
    void newYearWithoutJump();
    void newYearBlendWeights_data();
    void newYearBlendWeights();
    void agreesWithAnotherPredictor_data();
    void agreesWithAnotherPredictor();

    void lookup_data();
    void lookup();
    void listing();
    void unreadableFile_data();
    void unreadableFile();
    void place_data();
    void place();

private:
    // Declared first and so destroyed last: the folder is removed only after m_small, whose file
    // lies in it.
    QTemporaryDir m_dir;
    std::string m_fixture;
    Harmonics m_debian;
    // A pointer, since the path it needs exists only after initTestCase() has written the file.
    std::unique_ptr<Harmonics> m_small;

    // Goes by the exact spelling "Pier", which is enough for the constants above; lookup() tries
    // other letter cases and has a wider rule of its own.
    const Harmonics& harmonicsFor(const QByteArray& name) const
    {
        return name.startsWith("Pier") ? *m_small : m_debian;
    }
};

// The file has to be written before m_small is made from its path. When a check here fails, QtTest
// runs none of the other tests, so they never meet a null m_small.
void TestTides::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_fixture = m_dir.filePath(QStringLiteral("small.tcd")).toStdString();
    QVERIFY(writeTcdFixture(m_fixture));
    m_small = std::make_unique<Harmonics>(m_fixture);
}

// Levels worked out from the file's constants: Z0 + Σ f·A·cos(s·(t − t_Y) + E − G), in feet,
// times 0.3048; for the small file 2 + 1.5·cos(s·t − (90° + 8 h · s)).
void TestTides::referenceLevel_data()
{
    QTest::addColumn<QByteArray>("station");
    QTest::addColumn<Instant>("time");
    QTest::addColumn<double>("level");

    QTest::newRow("semidiurnal, summer")
        << QByteArray(kBoston) << utc("2026-07-04T12:00:00Z") << 0.3139;
    QTest::newRow("semidiurnal, spring")
        << QByteArray(kBoston) << utc("2026-03-15T06:30:00Z") << 0.5827;
    QTest::newRow("diurnal") << QByteArray(kPensacola) << utc("2026-09-10T18:00:00Z") << 0.4538;
    QTest::newRow("mixed") << QByteArray(kSanFrancisco) << utc("2026-12-20T12:00:00Z") << 1.2850;
    // At high water the cosine is 1 and the level 2 + 1.5 = 3.5 m.
    QTest::newRow("metres, meridian UTC-8, at high water")
        << QByteArray(kPier) << utc("2026-06-01T13:55:15Z") << 3.5;
    // This station's highs are 44,715 s apart in referenceExtremes_data(), so 11,178 s is a
    // quarter of a period; there the cosine is 0 and the mean of 2.0 m is left. The level changes
    // fastest here, by about 0.2 mm a second, so the .544 s that utc() drops can shift it by no
    // more than about 0.1 mm.
    QTest::newRow("metres, meridian UTC-8, a quarter before high")
        << QByteArray(kPier) << Instant{utc("2026-06-01T13:55:14.544Z") - seconds{11178}} << 2.0;
}

void TestTides::referenceLevel()
{
    QFETCH(QByteArray, station);
    QFETCH(Instant, time);
    QFETCH(double, level);
    const Harmonics& harmonics = harmonicsFor(station);
    const StationLookup lookup = harmonics.find(station.toStdString());
    QCOMPARE(lookup.outcome, StationLookup::Outcome::Found);
    // Makes sure that the value comes straight from harmonic constants and not from another
    // station's tide with offsets.
    QVERIFY(lookup.station.reference);
    const double actual = harmonics.station(lookup.station).level(time);
    QVERIFY2(std::abs(actual - level) < kLevelTolerance, qPrintable(QString::number(actual)));
}

// An expected text has one line for each extreme, in order of time, with fields parted by single
// blanks; referenceExtremes() splits it by exactly that.
void TestTides::referenceExtremes_data()
{
    QTest::addColumn<QByteArray>("station");
    QTest::addColumn<Instant>("from");
    QTest::addColumn<Instant>("to");
    QTest::addColumn<QString>("expected");

    QTest::newRow("semidiurnal") << QByteArray(kBoston) << utc("2026-07-04T00:00:00Z")
                                 << utc("2026-07-05T02:00:00Z")
                                 << QStringLiteral("Low 2026-07-04T00:27:31Z 0.4152\n"
                                                   "High 2026-07-04T06:37:09Z 3.0317\n"
                                                   "Low 2026-07-04T12:57:49Z 0.1135\n"
                                                   "High 2026-07-04T19:12:39Z 2.7904\n"
                                                   "Low 2026-07-05T01:11:27Z 0.3919");
    // A stand of a few centimetres on the second day: its high and low are events too.
    QTest::newRow("diurnal with a stand")
        << QByteArray(kPensacola) << utc("2026-09-10T00:00:00Z") << utc("2026-09-12T00:00:00Z")
        << QStringLiteral("Low 2026-09-10T01:23:23Z 0.0932\n"
                          "High 2026-09-10T16:42:19Z 0.4691\n"
                          "Low 2026-09-11T01:21:53Z 0.1899\n"
                          "High 2026-09-11T07:10:24Z 0.2565\n"
                          "Low 2026-09-11T10:24:07Z 0.2441\n"
                          "High 2026-09-11T18:06:49Z 0.3847");
    QTest::newRow("mixed") << QByteArray(kSanFrancisco) << utc("2026-12-20T00:00:00Z")
                           << utc("2026-12-21T02:00:00Z")
                           << QStringLiteral("High 2026-12-20T04:30:37Z 1.1971\n"
                                             "Low 2026-12-20T08:52:24Z 0.7676\n"
                                             "High 2026-12-20T15:25:50Z 1.9434\n"
                                             "Low 2026-12-20T22:31:34Z -0.0844");
    // The only term swings 1.5 m about 2 m, so each high is 3.5 and each low 0.5, with half a
    // period, 6 h 12 min 37 s, between them.
    QTest::newRow("metres, meridian UTC-8")
        << QByteArray(kPier) << utc("2026-06-01T00:00:00Z") << utc("2026-06-02T00:00:00Z")
        << QStringLiteral("High 2026-06-01T01:30:00Z 3.5000\n"
                          "Low 2026-06-01T07:42:37Z 0.5000\n"
                          "High 2026-06-01T13:55:15Z 3.5000\n"
                          "Low 2026-06-01T20:07:52Z 0.5000");
    // The window opens one second after the low of 07:42:37 and closes one second before that of
    // 20:07:52, which leaves the high between them alone.
    QTest::newRow("an extreme at the end is left out")
        << QByteArray(kPier) << utc("2026-06-01T07:42:38Z") << utc("2026-06-01T20:07:51Z")
        << QStringLiteral("High 2026-06-01T13:55:15Z 3.5000");
}

void TestTides::referenceExtremes()
{
    QFETCH(QByteArray, station);
    QFETCH(Instant, from);
    QFETCH(Instant, to);
    QFETCH(QString, expected);
    const Harmonics& harmonics = harmonicsFor(station);
    const auto extremes =
        harmonics.station(harmonics.find(station.toStdString()).station).extremes(from, to);
    const QStringList lines = expected.split(QLatin1Char('\n'));
    // The counts must agree before the loop, which uses one index for both lists; a mismatch ends
    // the test here.
    QCOMPARE(extremes.size(), static_cast<std::size_t>(lines.size()));
    for (std::size_t i = 0; i < extremes.size(); ++i) {
        const QStringList fields = lines[static_cast<qsizetype>(i)].split(QLatin1Char(' '));
        const Extreme& extreme = extremes[i];
        QVERIFY2(extreme.high == (fields[0] == QStringLiteral("High")),
                 qPrintable(describe(extremes)));
        // The abs is the one of std::chrono, which takes a duration and keeps its unit, so it can
        // be compared with the tolerance directly.
        QVERIFY2(abs(extreme.time - utc(fields[1].toLatin1().constData())) <= kTimeTolerance,
                 qPrintable(describe(extremes)));
        QVERIFY2(std::abs(extreme.level - fields[2].toDouble()) < kLevelTolerance,
                 qPrintable(describe(extremes)));
    }
}

// The annex follows the pier: high water 1 h 30 min later at 3.5 · 0.5 + 1 ft, low water
// 45 min earlier at 0.5 − 1 ft, and half-way between them in time half-way in level.
void TestTides::subordinateOffsets()
{
    const StationLookup lookup = m_small->find(kAnnex);
    QCOMPARE(lookup.outcome, StationLookup::Outcome::Found);
    QVERIFY(!lookup.station.reference);
    QCOMPARE(lookup.station.timeZone, std::string("America/Los_Angeles"));
    const tides::Station annex = m_small->station(lookup.station);
    // The window applies to the annex's own times. The pier's high of 01:30 lies before 02:00, but
    // moved by 1 h 30 min it becomes the annex's high of 03:00 and must be found, so the pier has
    // to be searched beyond the window asked for.
    const auto extremes = annex.extremes(utc("2026-06-01T02:00:00Z"), utc("2026-06-01T16:00:00Z"));
    QCOMPARE(extremes.size(), std::size_t{3});
    const Instant highs[] = {utc("2026-06-01T03:00:00Z"), utc("2026-06-01T15:25:15Z")};
    QVERIFY(extremes[0].high && extremes[2].high && !extremes[1].high);
    QVERIFY(abs(extremes[0].time - highs[0]) <= kTimeTolerance);
    QVERIFY(abs(extremes[2].time - highs[1]) <= kTimeTolerance);
    QVERIFY(abs(extremes[1].time - utc("2026-06-01T06:57:37Z")) <= kTimeTolerance);
    // The factor of 0.5 applies to the pier's level and the foot is added afterwards: 1.75 +
    // 0.3048 = 2.0548 m. The low has no factor: 0.5 − 0.3048 = 0.1952 m.
    const double high = 3.5 * 0.5 + 0.3048;
    const double low = 0.5 - 0.3048;
    QVERIFY(std::abs(extremes[0].level - high) < kLevelTolerance);
    QVERIFY(std::abs(extremes[1].level - low) < kLevelTolerance);

    QVERIFY(std::abs(annex.level(extremes[1].time) - low) < kLevelTolerance);
    const Instant halfWay = extremes[1].time + (extremes[2].time - extremes[1].time) / 2;
    QVERIFY(std::abs(annex.level(halfWay) - (high + low) / 2) < kLevelTolerance);
    const Instant quarter = extremes[1].time + (extremes[2].time - extremes[1].time) / 4;
    // Between two turns the level follows half a cosine wave, (1 − cos πx) / 2 of the range after
    // a part x of the time. For x = 1/4 that is 0.1464, so the level is 0.1952 + 1.8596 · 0.1464 =
    // 0.4675 m; a straight line would give 0.6601 m.
    const double rise = (1 - std::cos(M_PI / 4)) / 2;
    QVERIFY(std::abs(annex.level(quarter) - (low + (high - low) * rise)) < kLevelTolerance);
}

// The yearly node factors and arguments change at New Year (by 13.5 cm at Anchorage in
// 2035 and 2.4 cm at San Francisco in 2030); the curve must go on as smoothly as it runs.
void TestTides::newYearWithoutJump_data()
{
    QTest::addColumn<QByteArray>("station");
    QTest::addColumn<Instant>("newYear");
    QTest::newRow("Anchorage 2035")
        << QByteArray("Anchorage, Knik Arm, Cook Inlet, Alaska") << utc("2035-01-01T00:00:00Z");
    QTest::newRow("San Francisco 2030") << QByteArray(kSanFrancisco) << utc("2030-01-01T00:00:00Z");
}

// Takes the curve's own speed as the measure, so one test serves stations of very different range.
// The largest change in one second is found over the hour before New Year, stopping ten seconds
// short of it; then no second of the twenty around midnight may change the level by more than
// twice that.
void TestTides::newYearWithoutJump()
{
    QFETCH(QByteArray, station);
    QFETCH(Instant, newYear);
    const tides::Station tide = m_debian.station(m_debian.find(station.toStdString()).station);
    double steepest = 0;
    for (Instant time = newYear - hours{1}; time < newYear - seconds{10}; time += seconds{1}) {
        steepest = std::max(steepest, std::abs(tide.level(time + seconds{1}) - tide.level(time)));
    }
    for (Instant time = newYear - seconds{10}; time < newYear + seconds{10}; time += seconds{1}) {
        const double step = std::abs(tide.level(time + seconds{1}) - tide.level(time));
        QVERIFY2(step <= 2 * steepest, qPrintable(QString::number(step)));
    }
    // Highs and lows still alternate across New Year: no turning point is made or lost.
    const auto extremes = tide.extremes(newYear - days{1}, newYear + days{1});
    QVERIFY(extremes.size() >= 6);
    for (std::size_t i = 1; i < extremes.size(); ++i) {
        QVERIFY(extremes[i].high != extremes[i - 1].high);
        // A seam in the curve could add a high and a low that alternate properly but stand close
        // together; the two hours rule those out.
        QVERIFY(extremes[i].time - extremes[i - 1].time > hours{2});
    }
}

// The blend's weight of the next year across its day, read off a station whose one term is a
// constant (no speed, no argument) of node factor 1 in 2026 and 2 in 2027: its level is then
// 1 + the weight. A smooth step 3a² − 2a³ of the way a across the day from 12:00 on
// 31 December to 12:00 on 1 January; outside it one year alone.
void TestTides::newYearBlendWeights_data()
{
    // Counted from midnight UTC at the start of 2027, negative before it.
    QTest::addColumn<int>("fromNewYear"); // seconds
    QTest::addColumn<double>("weight");
    QTest::newRow("13 h before") << -13 * 3600 << 0.0;
    QTest::newRow("12 h before, where it begins") << -12 * 3600 << 0.0;
    // With a = 0.25, 3a² is 0.1875 and 2a³ is 0.03125, which leaves 0.15625. The row at three
    // quarters is its mirror image, 1 − 0.15625 = 0.84375.
    QTest::newRow("6 h before, a quarter across") << -6 * 3600 << 0.15625;
    QTest::newRow("midnight, half way") << 0 << 0.5;
    QTest::newRow("6 h after, three quarters across") << 6 * 3600 << 0.84375;
    // Here the weight is short of 1 by less than a billionth, far inside the tolerance of 1e-4.
    QTest::newRow("a second before its end") << 12 * 3600 - 1 << 1.0;
    QTest::newRow("12 h after, where it ends") << 12 * 3600 << 1.0;
}

void TestTides::newYearBlendWeights()
{
    QFETCH(int, fromNewYear);
    QFETCH(double, weight);
    tides::Constituent constant;
    constant.amplitude = 1;
    // One value for each year, starting with the 2026 that is passed to the model as the first
    // year. The amplitude is 1 and the cosine of 0 is 1, so a weight w gives (1 − w) · 1 + w · 2 =
    // 1 + w; six hours after New Year that is 1.84375.
    constant.nodeFactor = {1, 2};
    constant.equilibrium = {0, 0};
    const tides::ReferenceModel model(tides::StationInfo{}, 0, 2026, {constant});
    // 2027-01-01T00:00:00Z in seconds since 1970.
    const double newYear2027 = 1798761600;
    QCOMPARE_LE(std::abs(model.levelAt(newYear2027 + fromNewYear) - (1 + weight)), 1e-4);
}

// Each tolerance lies somewhat above the worst difference noted below, such as 3 minutes for the
// 92 s at Boston.
void TestTides::agreesWithAnotherPredictor_data()
{
    QTest::addColumn<QByteArray>("station");
    QTest::addColumn<int>("minutes");   // the times' tolerance
    QTest::addColumn<double>("metres"); // the levels'
    // March 2026 (UTC) from tests/tides/neaps: a semidiurnal and a diurnal reference station,
    // and a subordinate one. The other predictor's node corrections are its own (not the
    // file's yearly tables), so its levels and times differ by a little.
    // Found: Boston 92 s and 1.6 cm at worst; Pensacola 19 min (its flat diurnal turns) and
    // 0.9 cm; Oyster Point Marina 4.2 min and 2.4 cm.
    QTest::newRow("Boston, semidiurnal") << QByteArray(kBoston) << 3 << 0.025;
    QTest::newRow("Pensacola, diurnal") << QByteArray(kPensacola) << 25 << 0.015;
    QTest::newRow("Oyster Point Marina, subordinate")
        << QByteArray("Oyster Point Marina, San Francisco Bay, California (sub)") << 6 << 0.035;
}

// Every high and low of the month the other predictor gives has its counterpart here, of
// the same kind, within the tolerances, and there are no others.
void TestTides::agreesWithAnotherPredictor()
{
    QFETCH(QByteArray, station);
    QFETCH(int, minutes);
    QFETCH(double, metres);
    // NEAPS_EXTREMES has to be a macro for a string literal with the table's path, as
    // QStringLiteral takes nothing else.
    QFile table(QStringLiteral(NEAPS_EXTREMES));
    QVERIFY(table.open(QIODevice::ReadOnly | QIODevice::Text));
    std::vector<Extreme> theirs;
    table.readLine(); // the heading
    while (!table.atEnd()) {
        // The columns are station, time, kind and level, parted by tabs. trimmed() takes off the
        // line's end, which would otherwise stay on the level, and the count is checked before the
        // fields are used.
        const QList<QByteArray> fields = table.readLine().trimmed().split('\t');
        QCOMPARE(fields.size(), 4);
        if (fields[0] == station) {
            theirs.push_back(
                {utc(fields[1].constData()), fields[2] == "high", fields[3].toDouble()});
        }
    }
    // Even a station with one high and one low a day has about 62 turns in March. A name that
    // matches no line of the table fails here, where the loop below would have nothing to compare
    // and pass.
    QVERIFY(theirs.size() > 60);
    const tides::Station tide = m_debian.station(m_debian.find(station.toStdString()).station);
    const Instant from = utc("2026-03-01T00:00:00Z");
    const Instant to = utc("2026-04-01T00:00:00Z");
    // An hour more at both ends, so that an extreme of theirs close to the month's edge finds its
    // counterpart even if ours falls just outside.
    std::vector<Extreme> ours = tide.extremes(from - hours{1}, to + hours{1});
    // Those near the month's ends count only where the other table has them too: it looks
    // for a subordinate station's from its reference's, up to an hour off.
    const auto nearEnd = [&](const Extreme& extreme) {
        return extreme.time < from + 2h || extreme.time > to - 2h;
    };
    seconds worstTime{0};
    double worstLevel = 0;
    for (const Extreme& their : theirs) {
        // Pairs each of theirs with the nearest in time of ours that is still free, and then
        // erases it, so none of ours can serve twice. What remains at the end is what only this
        // predictor gives. If ours runs out, min_element returns end(), which the next check
        // catches before it is dereferenced.
        const auto match = std::min_element(ours.begin(), ours.end(), [&](auto& a, auto& b) {
            return abs(a.time - their.time) < abs(b.time - their.time);
        });
        QVERIFY(match != ours.end());
        QCOMPARE(match->high, their.high);
        worstTime = std::max(worstTime, abs(match->time - their.time));
        worstLevel = std::max(worstLevel, std::abs(match->level - their.level));
        ours.erase(match);
    }
    QVERIFY2(worstTime <= minutes * 1min,
             qPrintable(QStringLiteral("%1 s apart").arg(worstTime.count())));
    QVERIFY2(worstLevel <= metres, qPrintable(QStringLiteral("%1 m apart").arg(worstLevel)));
    // Done only after the pairing: an extreme near the edge may be the counterpart of one of
    // theirs, and only those left without a partner are to be forgiven.
    ours.erase(std::remove_if(ours.begin(), ours.end(), nearEnd), ours.end());
    // The other leaves out a turn of a stand, a high and a low within a centimetre and a few
    // hours of each other: only such pairs may be left.
    QVERIFY2(ours.size() % 2 == 0, qPrintable(describe(ours)));
    // The even count makes i + 1 a valid index, and erasing has kept the order, so the two turns
    // of one stand are still neighbours.
    for (std::size_t i = 0; i < ours.size(); i += 2) {
        QVERIFY2(ours[i].high != ours[i + 1].high && ours[i + 1].time - ours[i].time < 3h &&
                     std::abs(ours[i + 1].level - ours[i].level) < 0.01,
                 qPrintable(describe(ours)));
    }
}

void TestTides::lookup_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<StationLookup::Outcome>("outcome");
    QTest::addColumn<QByteArray>("found");

    using Outcome = StationLookup::Outcome;
    QTest::newRow("full name") << QByteArray(kSanFrancisco) << Outcome::Found
                               << QByteArray(kSanFrancisco);
    QTest::newRow("full name in other letter case")
        << QByteArray("SAN FRANCISCO, san francisco bay, California") << Outcome::Found
        << QByteArray(kSanFrancisco);
    QTest::newRow("a full name that is also in longer names")
        << QByteArray(kPensacola) << Outcome::Found << QByteArray(kPensacola);
    QTest::newRow("text in one name") << QByteArray("goose creek, knik") << Outcome::Found
                                      << QByteArray("Goose Creek, Knik Arm, Cook Inlet, Alaska");
    QTest::newRow("text in several names")
        << QByteArray("Boston Harbor") << Outcome::Ambiguous << QByteArray();
    // The one harmonic record of the place "Boston", among the 14 names that hold the word.
    QTest::newRow("the place of one harmonic record")
        << QByteArray("boston") << Outcome::Found
        << QByteArray("Boston, Boston Harbor, Massachusetts");
    QTest::newRow("no such station") << QByteArray("Atlantis") << Outcome::NotFound << QByteArray();
    QTest::newRow("empty") << QByteArray() << Outcome::NotFound << QByteArray();
    QTest::newRow("a current") << QByteArray(
                                      "Golden Gate Point, off, Sarasota Bay, Florida Current")
                               << Outcome::NotTide << QByteArray();
    QTest::newRow("text only in a current's name")
        << QByteArray("testing narrows") << Outcome::NotTide << QByteArray();
    QTest::newRow("ISO 8859-1 letter in any case")
        << QByteArray("PIER 22\u00BD ANNEX") << Outcome::Found << QByteArray(kAnnex);
    QTest::newRow("a character no name can hold")
        << QByteArray("Pier 22\u2153") << Outcome::NotFound << QByteArray();
}

void TestTides::lookup()
{
    QFETCH(QByteArray, name);
    QFETCH(StationLookup::Outcome, outcome);
    QFETCH(QByteArray, found);
    // The rows for the small file come in several letter cases, so "pier" is compared in lower
    // case; "testing" is the beginning of its current's name.
    const bool small = name.toLower().startsWith("pier") || name.startsWith("testing");
    const StationLookup lookup = (small ? *m_small : m_debian).find(name.toStdString());
    QCOMPARE(lookup.outcome, outcome);
    if (outcome == StationLookup::Outcome::Found) {
        QCOMPARE(QByteArray::fromStdString(lookup.station.name), found);
    }
    if (outcome == StationLookup::Outcome::Ambiguous) {
        // An ambiguous result has to offer at least two stations, and each of them must really
        // contain the text.
        QVERIFY(lookup.matches.size() > 1);
        for (const tides::StationInfo& match : lookup.matches) {
            QVERIFY(QString::fromStdString(match.name)
                        .contains(QString::fromUtf8(name), Qt::CaseInsensitive));
        }
    }
}

void TestTides::listing()
{
    const auto all = m_debian.stations();
    // The number belongs to the harmonics file and not to the code: a file with other stations
    // needs another number here.
    QCOMPARE(all.size(), std::size_t{3570});
    for (const tides::StationInfo& station : all) {
        QVERIFY2(!QString::fromStdString(station.name).contains(QStringLiteral("Current")),
                 station.name.c_str());
    }
    // The text narrows the list to the two names with ½, the pier first.
    const auto small = m_small->stations("22\u00BD");
    QCOMPARE(small.size(), std::size_t{2});
    QCOMPARE(small[0].name, std::string(kPier));
    QCOMPARE(small[0].latitude, 37.5);
    QCOMPARE(small[0].longitude, -122.25);
    QVERIFY(small[0].reference);
    QCOMPARE(small[0].timeZone, std::string("America/Los_Angeles"));
    // The small file's current matches this text. lookup() gets NotTide for it, while a listing
    // just leaves it out.
    QVERIFY(m_small->stations("Narrows").empty());
}

void TestTides::unreadableFile_data()
{
    // A file of the test's own with this content, or (for a null content) the path given.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("path");
    QTest::newRow("missing") << QByteArray() << m_dir.filePath(QStringLiteral("missing.tcd"));
    // A device or a folder is never read: a device without end would hang the reader.
    QTest::newRow("endless device") << QByteArray() << QStringLiteral("/dev/zero");
    QTest::newRow("folder") << QByteArray() << m_dir.path();
    QTest::newRow("not a harmonics file") << QByteArray("[Ondavel]\nPlace=Deep Run\n") << QString();
    // QByteArray("") is empty but not null, so unreadableFile() writes a file of no bytes; the
    // QByteArray() of the rows above is null and means that the path is used.
    QTest::newRow("empty") << QByteArray("") << QString();
    QFile debian(QString::fromUtf8(Harmonics::kDefaultPath));
    QVERIFY(debian.open(QIODevice::ReadOnly));
    // The cut rows are made from a real file, so each has a proper beginning and fails only where
    // its data stop or go wrong.
    const QByteArray whole = debian.readAll();
    QTest::newRow("header cut short") << whole.left(3000) << QString();
    QTest::newRow("records cut short") << whole.left(100000) << QString();
    QTest::newRow("last record cut short") << whole.left(whole.size() - 10) << QString();
    // The header's text is kept up to its end mark and then followed by 100,000 bytes without one,
    // so a reader that searches for the mark must give up by itself.
    QTest::newRow("header without its end")
        << whole.left(whole.indexOf("[END OF ASCII HEADER DATA]")) + QByteArray(100000, 'x')
        << QString();
}

void TestTides::unreadableFile()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, path);
    if (!content.isNull()) {
        // Rows with content share this one name, hence Truncate: nothing of a longer row before
        // may remain. The QFile ends with the block, which closes it and writes out its buffer
        // before the reader opens the path.
        path = m_dir.filePath(QStringLiteral("unreadable.tcd"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(content), content.size());
    }
    // Making one costs nothing and fails nothing: only its use reads the file.
    const Harmonics harmonics(path.toStdString());
    // The object is used twice on purpose. The second call must throw as well, and not answer
    // NotFound from a list that the first failure left empty.
    QVERIFY_THROWS_EXCEPTION(tides::HarmonicsError, harmonics.stations());
    QVERIFY_THROWS_EXCEPTION(tides::HarmonicsError, harmonics.find("Boston"));
    // The other files are still read after the failure.
    QCOMPARE(m_small->find(kPier).outcome, StationLookup::Outcome::Found);
}

void TestTides::place_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("place");
    QTest::newRow("before the first comma")
        << QByteArray(kSanFrancisco) << QByteArray("San Francisco");
    QTest::newRow("no comma, short") << QByteArray("Guam") << QByteArray("Guam");
    // The first part is longer than 23 characters, so it is cut there: "Chelsea St. Bridge Over"
    // is 7 + 1 + 3 + 1 + 6 + 1 + 4 = 23.
    QTest::newRow("first part too long")
        << QByteArray("Chelsea St. Bridge Over The River, Boston Harbor")
        << QByteArray("Chelsea St. Bridge Over");
    QTest::newRow("exactly 23 before the comma")
        << QByteArray("Abcdefghijklmnopqrstuvw, X") << QByteArray("Abcdefghijklmnopqrstuvw");
    QTest::newRow("cut after a comma")
        << QByteArray("Abcdefghijklmnopqrstuvwxyz ABC") << QByteArray("Abcdefghijklmnopqrstuvw");
    // The name has 25 letters in 50 bytes. Cut by letters it keeps 20 + 3 = 23 of them, which are
    // 46 bytes; a cut after 23 bytes would split a letter in two.
    QTest::newRow("letters of two bytes count once")
        << QByteArray("\u00C9\u00C9\u00C9\u00C9\u00C9\u00C9\u00C9\u00C9\u00C9\u00C9"
                      "\u00C9\u00C9\u00C9\u00C9\u00C9\u00C9\u00C9\u00C9\u00C9\u00C9"
                      "\u00BD\u00BD\u00BD\u00BD\u00BD")
        << QByteArray("\u00C9\u00C9\u00C9\u00C9\u00C9\u00C9\u00C9\u00C9\u00C9\u00C9"
                      "\u00C9\u00C9\u00C9\u00C9\u00C9\u00C9\u00C9\u00C9\u00C9\u00C9"
                      "\u00BD\u00BD\u00BD");
    // The 23rd character is the blank, which is dropped too, so the result has 22.
    QTest::newRow("a blank before the cut")
        << QByteArray("Abcdefghijklmnopqrstuv Wxyz") << QByteArray("Abcdefghijklmnopqrstuv");
}

void TestTides::place()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, place);
    QCOMPARE(QByteArray::fromStdString(tides::placeOfStation(name.toStdString())), place);
}

QTEST_GUILESS_MAIN(TestTides)
#include "tst_tides.moc"
