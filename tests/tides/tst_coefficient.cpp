#include "tides/coefficient.h"
#include "tides/tideperiods.h"

#include <QDateTime>
#include <QFile>
#include <QTest>
#include <QTimeZone>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>

using namespace std::chrono;
using tides::Instant;

namespace
{

// Brest's constants are not SHOM's own: a point or two apart at most.
constexpr int kCoefficientTolerance = 2;

Instant instantOf(const QDateTime& time)
{
    return Instant{seconds{time.toSecsSinceEpoch()}};
}

// The high waters of Brest's semidiurnal tide in a stretch, to the minute.
std::vector<Instant> semidiurnalHighs(Instant from, Instant to)
{
    std::vector<Instant> highs;
    for (Instant time = from; time < to; time += minutes{1}) {
        const double here = tides::BrestSemidiurnalLevel(time);
        if (here > tides::BrestSemidiurnalLevel(time - minutes{1}) &&
            here >= tides::BrestSemidiurnalLevel(time + minutes{1})) {
            highs.push_back(time);
        }
    }
    return highs;
}

} // namespace

class TestCoefficient : public QObject
{
    Q_OBJECT

private slots:
    void coefficientAsPublished_data();
    void coefficientAsPublished();
    void springAndNeapAroundANewMoon_data();
    void springAndNeapAroundANewMoon();
};

void TestCoefficient::coefficientAsPublished_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("which");
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high");
    QFile file(QStringLiteral(EBBMARK_COEFFICIENTS));
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(u'#') || line.isEmpty()) {
            continue;
        }
        const QStringList fields = line.split(u'\t');
        QTest::addRow("%s %s", qPrintable(fields[0]), qPrintable(fields[1]))
            << fields[0] << fields[1] << fields[2].toInt() << fields[3].toInt();
    }
}

// The day's coefficients in French time: a morning's high water falls before noon.
void TestCoefficient::coefficientAsPublished()
{
    QFETCH(QString, date);
    QFETCH(QString, which);
    QFETCH(int, low);
    QFETCH(int, high);
    const QTimeZone paris("Europe/Paris");
    const QDate day = QDate::fromString(date, Qt::ISODate);
    const Instant midnight = instantOf(QDateTime(day, QTime(0, 0), paris));
    const Instant noon = instantOf(QDateTime(day, QTime(12, 0), paris));
    const Instant nextMidnight = instantOf(QDateTime(day.addDays(1), QTime(0, 0), paris));
    std::vector<int> coefficients;
    for (const Instant time : semidiurnalHighs(midnight, nextMidnight)) {
        if ((which == u"morning" && time >= noon) || (which == u"afternoon" && time < noon)) {
            continue;
        }
        coefficients.push_back(tides::TideCoefficient(time));
    }
    QVERIFY(!coefficients.empty());
    const int ours = which == u"lowest"
                         ? *std::min_element(coefficients.begin(), coefficients.end())
                         : *std::max_element(coefficients.begin(), coefficients.end());
    QVERIFY2(ours >= low - kCoefficientTolerance && ours <= high + kCoefficientTolerance,
             qPrintable(QStringLiteral("%1 for %2 to %3").arg(ours).arg(low).arg(high)));
}

void TestCoefficient::springAndNeapAroundANewMoon_data()
{
    QTest::addColumn<double>("ageDays"); // of the synthetic tide
    QTest::newRow("at the syzygy") << 0.0;
    QTest::newRow("a day and a half later") << 1.5;
    QTest::newRow("three days later") << 3.0;
}

// A tide whose range peaks `age` after each new and full moon and is least `age` after each
// quarter: the marks name the peaks, a spring tide after the new moon of 19 March 2026.
void TestCoefficient::springAndNeapAroundANewMoon()
{
    QFETCH(double, ageDays);
    const Instant from = instantOf(QDateTime(QDate(2026, 3, 1), QTime(0, 0), QTimeZone::utc()));
    const Instant to = from + days{40};
    const auto phases = tides::MoonPhases(from - days{20}, to);
    const seconds age{std::lround(ageDays * 86400)};
    // The range falls with the time from the nearest syzygy (plus the age).
    const auto rangeAt = [&](Instant time) {
        double nearest = 1e12;
        for (const tides::MoonPhase& phase : phases) {
            if (phase.quarter == tides::MoonQuarter::New ||
                phase.quarter == tides::MoonQuarter::Full) {
                nearest =
                    std::min(nearest, std::abs(duration<double>(time - phase.time - age).count()));
            }
        }
        const double halfLunation = 29.530589 * 86400 / 2;
        return 3.0 + 1.5 * std::cos(2 * std::numbers::pi * nearest / halfLunation);
    };
    std::vector<tides::Extreme> extremes;
    bool high = true;
    for (Instant time = from; time < to; time += seconds{22357}) {
        const double half = rangeAt(time) / 2;
        extremes.push_back({time, high, high ? 3 + half : 3 - half});
        high = !high;
    }
    const auto marks = tides::TidePeriodMarks(extremes, phases);
    QVERIFY(marks.size() >= 4);
    bool sawNewMoonSpring = false;
    for (const tides::TidePeriodMark& mark : marks) {
        // A spring tide peaks within a tide of the age built in; a neap tide within a day,
        // since quarters do not fall exactly halfway between syzygies.
        const bool spring = mark.period == tides::TidePeriod::Spring;
        const seconds found = duration_cast<seconds>(mark.time - mark.phase);
        QVERIFY2(std::abs((found - age).count()) <= (spring ? 22357 : 86400),
                 qPrintable(QStringLiteral("age %1 h").arg(found.count() / 3600.0)));
        QCOMPARE(mark.range > 3.0, spring);
        const auto date =
            QDateTime::fromSecsSinceEpoch(mark.phase.time_since_epoch().count(), QTimeZone::utc())
                .date();
        sawNewMoonSpring = sawNewMoonSpring || (spring && date == QDate(2026, 3, 19));
    }
    QVERIFY(sawNewMoonSpring);
}

QTEST_APPLESS_MAIN(TestCoefficient)
#include "tst_coefficient.moc"
