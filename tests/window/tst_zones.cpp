// Which zone each view tells a followed station's times in, whether it names that zone, and
// which day it gives, on desktops in the station's zone and in others.

#include "app/core/stationsource.h"
#include "app/core/tidedays.h"
#include "app/dialogs/stationdialog.h"
#include "display/clocktexts.h"
#include "model/tideformat.h"
#include "support/commandrun.h"
#include "support/fakeclock.h"
#include "support/zoneguard.h"
#include "tides/harmonics.h"
#include "tides/tcdfixture.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace
{

constexpr char kBrest[] = "Brest, France";
// 2027-01-05 23:30 UTC: already Wednesday, 12:30 AM, at Brest.
constexpr std::int64_t kMoment = 1799191800;

} // namespace

class TestZones : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void everyViewTellsTheStationsZone_data();
    void everyViewTellsTheStationsZone();

private:
    CommandRun run(const QStringList& arguments, const QString& zone) const
    {
        return runCommand(QStringLiteral(EBBMARK_EXECUTABLE), arguments, m_config.path(),
                          m_runtime.path(), zone);
    }

    QTemporaryDir m_config;
    QTemporaryDir m_runtime;
    QTemporaryDir m_data;
    QString m_harmonics;
};

void TestZones::initTestCase()
{
    QVERIFY(m_config.isValid() && m_runtime.isValid() && m_data.isValid());
    // A station in Europe/Paris, the one file the in-process catalogue and the runs read.
    m_harmonics = m_data.filePath(QStringLiteral("brest.tcd"));
    TcdFixtureTexts texts;
    texts.name = kBrest;
    texts.zone = ":Europe/Paris";
    QVERIFY(writeTcdFixture(m_harmonics.toStdString(), texts));
    qputenv("HFILE_PATH", m_harmonics.toUtf8());
    qputenv("XDG_CACHE_HOME", m_data.filePath(QStringLiteral("cache")).toUtf8());
    qputenv("XDG_DATA_HOME", m_data.filePath(QStringLiteral("data")).toUtf8());
}

void TestZones::cleanup()
{
    SetClockFormat({});
}

void TestZones::everyViewTellsTheStationsZone_data()
{
    QTest::addColumn<QByteArray>("desktop");
    QTest::addColumn<bool>("twentyFourHour");
    QTest::addColumn<QString>("named");  // the zone's name after each time, or nothing
    QTest::addColumn<QString>("target"); // the clock's time
    // The station's day everywhere, Wednesday, though it is still Tuesday in UTC.
    QTest::newRow("UTC desktop, 12-hour clock") << QByteArray("UTC") << false << " CET"
                                                << "12:30 AM CET";
    QTest::newRow("UTC desktop, 24-hour clock") << QByteArray("UTC") << true << " CET"
                                                << "00:30 CET";
    QTest::newRow("Paris desktop, no zone named") << QByteArray("Europe/Paris") << false << ""
                                                  << "12:30 AM";
    // Berlin keeps Paris's offset all year: nothing differs to be named.
    QTest::newRow("Berlin desktop, 24-hour clock") << QByteArray("Europe/Berlin") << true << ""
                                                   << "00:30";
    QTest::newRow("New York desktop, a day behind")
        << QByteArray("America/New_York") << false << " CET"
        << "12:30 AM CET";
}

void TestZones::everyViewTellsTheStationsZone()
{
    QFETCH(QByteArray, desktop);
    QFETCH(bool, twentyFourHour);
    QFETCH(QString, named);
    QFETCH(QString, target);
    const ZoneGuard zone(desktop.constData());
    const FakeClock clock(kMoment);
    ClockFormat format;
    format.twentyFourHour = twentyFourHour;
    SetClockFormat(format);
    const QString time =
        twentyFourHour ? QStringLiteral(R"(\d\d:\d\d)") : QStringLiteral(R"(\d?\d:\d\d [AP]M)");
    const QRegularExpression zonedTime(QStringLiteral("^%1%2$").arg(time, named));

    const tides::Catalogue harmonics({m_harmonics.toStdString()});
    const tides::StationLookup lookup = harmonics.find(kBrest);
    QCOMPARE(lookup.outcome, tides::StationLookup::Outcome::Found);
    const StationTideSource source(harmonics.station(lookup.station));

    // The clock: a target typed while following is the station's 12:30 AM.
    CTideClock record;
    record.m_pSource = &source;
    record.m_strPlace = "Brest";
    record.m_strPredictDate = "1/6/2027";
    record.m_strPredictTime = "12:30";
    record.m_nPredictAmPm = 0;
    QVERIFY(record.SetTimes(TRUE));
    QCOMPARE(record.m_timeTarget.GetTime(), kMoment);
    const ClockTextList texts = ClockTexts(record);
    QCOMPARE(QString::fromStdString(texts[kTargetDate].text), QStringLiteral("1-6-2027"));
    QCOMPARE(QString::fromStdString(texts[kTargetTime].text), target);
    for (const ClockTextIndex index : {kHighTideTime, kLowTideTime}) {
        const QString text = QString::fromStdString(texts[index].text);
        QVERIFY2(zonedTime.match(text).hasMatch(), qPrintable(text));
    }

    // The tide window: the station's Wednesday, from its midnight.
    const TideDays days = ComputeTideDays(record, &source.station(),
                                          DayOf(record.m_timeTarget, TideZone(&source.station())),
                                          1, HeightUnits::Metres);
    QCOMPARE(days.zone.id(), QByteArray("Europe/Paris"));
    QCOMPARE(days.start().GetTime(), kMoment - 30 * 60);
    const std::vector<TideTableRow> rows = TideTableRows(days);
    QVERIFY(!rows.empty());
    QCOMPARE(rows.front().day, QStringLiteral("Wed 1-6-2027"));
    // Its times in the clock's form, the zone named in its caption.
    const QString rowTime = rows.front().time;
    QVERIFY2(QRegularExpression(QStringLiteral("^%1$").arg(time)).match(rowTime).hasMatch(),
             qPrintable(rowTime));

    // The command line following the same station from the settings file.
    QFile settings(m_config.filePath(QStringLiteral("ebbmark.INI")));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write(QByteArray("[Ondavel]\nLocation=Harbour\nDate=3/4/94\nTime=5:07\nAMPM=0\n"
                              "Station=") +
                   kBrest + (twentyFourHour ? "\n[Preferences]\nClock=24\n" : "\n"));
    settings.close();
    const QStringList moment{"--date", "1/6/2027", "--time", "12:30", "--ampm", "AM"};
    const CommandRun print = run(QStringList{"--print"} + moment, desktop);
    QCOMPARE(print.status, 0);
    const QStringList printed = print.out.split(u'\n');
    QVERIFY2(printed.size() > 3 && printed[3] == target, qPrintable(print.out));

    const CommandRun table = run(QStringList{"--table", "--days", "1"} + moment, desktop);
    QCOMPARE(table.status, 0);
    QVERIFY2(table.out.startsWith(QStringLiteral("Brest, France; times in Europe/Paris; ")),
             qPrintable(table.out));
    // Clock=24 writes dates in the locale's order: the weekday tells the day.
    QVERIFY2(table.out.section(u'\n', 1, 1).startsWith(QStringLiteral("Wed ")),
             qPrintable(table.out));

    const CommandRun csv = run(QStringList{"--table", "--csv", "--days", "1"} + moment, desktop);
    QCOMPARE(csv.status, 0);
    const QStringList csvLines = csv.out.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QVERIFY2(csvLines.size() > 1, qPrintable(csv.out));
    QCOMPARE(csvLines[0], QStringLiteral("Day,Time,Tide,Height,UTC offset"));
    // The asked day from its midnight, each row with Paris's winter offset.
    QVERIFY2(csvLines[1].startsWith(QStringLiteral("Wed ")), qPrintable(csv.out));
    for (const QString& line : csvLines.mid(1)) {
        QVERIFY2(line.endsWith(QStringLiteral(",+01:00")), qPrintable(line));
    }

    const CommandRun json = run(QStringList{"--table", "--json", "--days", "1"} + moment, desktop);
    QCOMPARE(json.status, 0);
    const QRegularExpression jsonTime(
        QStringLiteral(R"("time": "2027-01-06T\d\d:\d\d:00\+01:00")"));
    QVERIFY2(jsonTime.match(json.out).hasMatch(), qPrintable(json.out));

    // The Station dialog's preview: the station's day and time, as the clock writes them.
    StationDialog dialog(harmonics, kBrest, HeightUnits::Metres);
    QVERIFY(dialog.selectedStation());
    const QStringList preview = dialog.previewText().split(u'\n');
    // After its name and what its constants are, the next two events.
    QVERIFY2(preview.size() >= 5, qPrintable(dialog.previewText()));
    const QRegularExpression next(
        QStringLiteral(
            R"(^Next (high|low) water: (Wed 1-6-2027|Thu 1-7-2027) %1%2, -?\d+\.\d\d m$)")
            .arg(time, named));
    QVERIFY2(preview[2].contains(QStringLiteral("Wed 1-6-2027 ")), qPrintable(preview[2]));
    QVERIFY2(next.match(preview[2]).hasMatch(), qPrintable(preview[2]));
    QVERIFY2(next.match(preview[3]).hasMatch(), qPrintable(preview[3]));
    QCOMPARE(preview.contains(QStringLiteral("Times are the station's, in Europe/Paris.")),
             !named.isEmpty());
}

QTEST_MAIN(TestZones)
#include "tst_zones.moc"
