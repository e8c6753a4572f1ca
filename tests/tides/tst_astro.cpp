#include "tides/astro.h"

#include <QDateTime>
#include <QFile>
#include <QTest>
#include <QTimeZone>

#include <chrono>
#include <cstdlib>

using namespace std::chrono;
using tides::Instant;
using tides::MoonQuarter;

namespace
{

// What an independent ephemeris says (fixtures/README.md); the program must agree to these.
constexpr seconds kSunTolerance{60};
constexpr hours kMoonTolerance{6};
constexpr seconds kMoonriseTolerance{60};

Instant utc(const QString& iso)
{
    return Instant{seconds{QDateTime::fromString(iso, Qt::ISODate).toSecsSinceEpoch()}};
}

QString text(Instant time)
{
    return QDateTime::fromSecsSinceEpoch(time.time_since_epoch().count(), QTimeZone::utc())
        .toString(Qt::ISODate);
}

// A fixture's lines of one kind ("sun", "moon", "riseset", "lit"), split at tabs.
QList<QStringList> referenceLines(const QString& kind, const char* path = EBBMARK_ASTRO_REFERENCE)
{
    QFile file(QString::fromUtf8(path));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qFatal("cannot read %s", path);
    }
    QList<QStringList> lines;
    while (!file.atEnd()) {
        const QStringList fields = QString::fromUtf8(file.readLine()).trimmed().split(u'\t');
        if (fields.first() == kind) {
            lines << fields;
        }
    }
    return lines;
}

MoonQuarter quarterNamed(const QString& name)
{
    if (name == u"new") {
        return MoonQuarter::New;
    }
    if (name == u"first") {
        return MoonQuarter::FirstQuarter;
    }
    return name == u"full" ? MoonQuarter::Full : MoonQuarter::LastQuarter;
}

} // namespace

class TestAstro : public QObject
{
    Q_OBJECT

private slots:
    void sunriseAndSunsetAsTheReference_data();
    void sunriseAndSunsetAsTheReference();
    void moonQuartersAsTheReference_data();
    void moonQuartersAsTheReference();
    void moonriseAndMoonsetAsTheReference_data();
    void moonriseAndMoonsetAsTheReference();
    void aDayWithoutMoonrise();
    void moonLitShareAsTheReference();
};

void TestAstro::sunriseAndSunsetAsTheReference_data()
{
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("expected");
    for (const QStringList& line : referenceLines(QStringLiteral("sun"))) {
        QTest::addRow("%s %s", qPrintable(line[1]), qPrintable(line[4].left(10)))
            << line[2].toDouble() << line[3].toDouble() << line[4] << line[5] << line[6];
    }
}

void TestAstro::sunriseAndSunsetAsTheReference()
{
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, expected);
    const auto events = tides::SunEvents(latitude, longitude, utc(from), utc(to));
    if (expected.startsWith(u"polar")) {
        // No sunrise or sunset, and the sun stays where the reference says all day.
        QVERIFY2(events.empty(), events.empty() ? "" : qPrintable(text(events.front().time)));
        const bool up = expected == u"polar-day";
        for (Instant time = utc(from); time < utc(to); time += hours{3}) {
            QCOMPARE(tides::SunUp(time, latitude, longitude), up);
        }
        return;
    }
    const QStringList reference = expected.split(u',');
    QCOMPARE(events.size(), std::size_t(reference.size()));
    for (std::size_t i = 0; i < events.size(); ++i) {
        const QStringList kindAndTime = reference[qsizetype(i)].split(u'@');
        QCOMPARE(events[i].rise, kindAndTime[0] == u"rise");
        const seconds off = events[i].time - utc(kindAndTime[1]);
        QVERIFY2(std::abs(off.count()) <= kSunTolerance.count(),
                 qPrintable(QStringLiteral("%1 for %2").arg(text(events[i].time), kindAndTime[1])));
    }
}

void TestAstro::moonQuartersAsTheReference_data()
{
    QTest::addColumn<QString>("quarter");
    for (const char* quarter : {"new", "first", "full", "last"}) {
        QTest::newRow(quarter) << QString::fromLatin1(quarter);
    }
}

void TestAstro::moonQuartersAsTheReference()
{
    QFETCH(QString, quarter);
    const MoonQuarter kind = quarterNamed(quarter);
    std::vector<Instant> ours;
    for (const tides::MoonPhase& phase :
         tides::MoonPhases(utc(QStringLiteral("2026-01-01T00:00:00Z")),
                           utc(QStringLiteral("2027-01-01T00:00:00Z")))) {
        if (phase.quarter == kind) {
            ours.push_back(phase.time);
        }
    }
    QList<Instant> reference;
    for (const QStringList& line : referenceLines(QStringLiteral("moon"))) {
        if (line[1] == quarter) {
            reference << utc(line[2]);
        }
    }
    QCOMPARE(ours.size(), std::size_t(reference.size()));
    for (std::size_t i = 0; i < ours.size(); ++i) {
        const seconds off = ours[i] - reference[qsizetype(i)];
        QVERIFY2(
            std::abs(off.count()) <= duration_cast<seconds>(kMoonTolerance).count(),
            qPrintable(
                QStringLiteral("%1 for %2").arg(text(ours[i]), text(reference[qsizetype(i)]))));
    }
}

void TestAstro::moonriseAndMoonsetAsTheReference_data()
{
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("expected");
    for (const QStringList& line :
         referenceLines(QStringLiteral("riseset"), EBBMARK_MOON_REFERENCE)) {
        QTest::newRow(qPrintable(line[1]))
            << line[2].toDouble() << line[3].toDouble() << line[4] << line[5] << line[6];
    }
}

// A month of them, including Tromsø's days when the moon stays up or down.
void TestAstro::moonriseAndMoonsetAsTheReference()
{
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, expected);
    const auto events = tides::MoonEvents(latitude, longitude, utc(from), utc(to));
    const QStringList reference = expected.split(u',');
    QCOMPARE(events.size(), std::size_t(reference.size()));
    for (std::size_t i = 0; i < events.size(); ++i) {
        const QStringList kindAndTime = reference[qsizetype(i)].split(u'@');
        QCOMPARE(events[i].rise, kindAndTime[0] == u"rise");
        const seconds off = events[i].time - utc(kindAndTime[1]);
        QVERIFY2(std::abs(off.count()) <= kMoonriseTolerance.count(),
                 qPrintable(QStringLiteral("%1 for %2").arg(text(events[i].time), kindAndTime[1])));
    }
}

void TestAstro::aDayWithoutMoonrise()
{
    // Brest, 8 March 2026 (UTC): the moon set in the morning and rose again after midnight.
    const auto events = tides::MoonEvents(48.383, -4.5, utc(QStringLiteral("2026-03-08T00:00:00Z")),
                                          utc(QStringLiteral("2026-03-09T00:00:00Z")));
    QCOMPARE(events.size(), std::size_t(1));
    QVERIFY(!events.front().rise);
}

void TestAstro::moonLitShareAsTheReference()
{
    for (const QStringList& line : referenceLines(QStringLiteral("lit"), EBBMARK_MOON_REFERENCE)) {
        const double lit = tides::MoonIlluminatedFraction(utc(line[1]));
        QVERIFY2(std::abs(lit - line[2].toDouble()) < 0.005,
                 qPrintable(QStringLiteral("%1: %2 for %3").arg(line[1]).arg(lit).arg(line[2])));
    }
}

QTEST_APPLESS_MAIN(TestAstro)
#include "tst_astro.moc"
