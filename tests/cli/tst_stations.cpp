#include "app/cli/commandline.h"
#include "app/core/stationzone.h"
#include "support/commandrun.h"
#include "support/zoneguard.h"
#include "tides/tcdfixture.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace
{

// Compared with the program's output as it stands, so it has to be the station's full name, letter
// for letter, as the harmonics file spells it.
const QString kSanFrancisco = QStringLiteral("San Francisco, San Francisco Bay, California");
// The stored high water that every test starts from: 12 December 1992, 12:21 PM, since AMPM=1 is
// the afternoon and AMPM=0 the morning. Tests compare the settings file with these bytes, so key
// order and line ends matter. The section header comes first and the text ends with a newline,
// which lets a test add a further key by appending a line.
const QByteArray kSettings = "[Ondavel]\nLocation=Deep Run\nDate=12/12/92\nTime=12:21\nAMPM=1\n";

// The list is taken by value, so the appended options go to a copy and a list the caller keeps for
// another run is unchanged.
QStringList at(QStringList arguments, const QString& date, const QString& time, const QString& amPm)
{
    return arguments << "--date" << date << "--time" << time << "--ampm" << amPm;
}

QStringList atSanFrancisco(const QStringList& arguments)
{
    return QStringList{"--station", kSanFrancisco} + arguments;
}

// Qt::ISODate keeps the offset written in the text, so offsetFromUtc() on the result gives the
// station's offset and not that of the zone the test runs in. A value that is missing or not a
// string becomes an empty text and so an invalid QDateTime.
QDateTime isoTime(const QJsonValue& value)
{
    return QDateTime::fromString(value.toString(), Qt::ISODate);
}

} // namespace

// Real stations from the command line, against the Debian harmonics file. Every run sets its
// own zone; a station's times are in the station's zone whatever the user's is.
class TestStations : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds this slot by its name and calls it before each test function and again before
    // each of its data rows.
    void init();

    void refusals_data();
    void listingPlaceFirst_data();
    void listingPlaceFirst();
    void nearestStations_data();
    void nearestStations();
    void unitsInTableJsonAndCalendar_data();
    void unitsInTableJsonAndCalendar();
    void refusals();
    void weekOfTidesInTheStationsZone();
    void presentAndPredictionAtAStation();
    void tableAcrossTheEndOfDaylightSaving();
    void referenceModelTable();
    void levelWindowsAroundTheLows();
    void coefficientsAtAFrenchStation();
    void calendarReadByAParser();
    void calendarEndsNamesAndReminders_data();
    void calendarEndsNamesAndReminders();
    void listsStations();
    void currentStations();
    void currentJsonShape_data();
    void currentJsonShape();
    void setHighTideFromAStation_data();
    void setHighTideFromAStation();
    void inProcessRunKeepsTheZone();
    void stationCalendarLeavesTheProcessZone_data();
    void stationCalendarLeavesTheProcessZone();
    void followsAStation_data();
    void followsAStation();
    void followedStationSurvivesAnImport_data();
    void followedStationSurvivesAnImport();
    void debianNamesFindTheRecordThatReplacedThem();
    void referenceStoresEndTheStation();
    void unusableFollowedStationIsExplained_data();
    void unusableFollowedStationIsExplained();
    void harmonicsFilesFromOutside_data();
    void harmonicsFilesFromOutside();

private:
    // The zone is the user's, UTC unless a test says otherwise. Station times must not depend on
    // it, so a test that passes another zone with a station checks that the two are kept apart.
    CommandRun run(const QStringList& arguments, const QString& zone = "UTC") const
    {
        return runCommand(QStringLiteral(EBBMARK_EXECUTABLE), arguments, m_config->path(),
                          m_runtime.path(), zone);
    }
    // The same path is used to prepare the file before a run and to read it back after one, so it
    // has to name the file the program itself uses inside the configuration directory.
    QString settingsPath() const { return m_config->filePath(QStringLiteral("ebbmark.INI")); }
    // A file that cannot be opened reads as empty, so a run that removed the settings fails the
    // comparison with kSettings and does not pass unnoticed.
    QByteArray readSettings() const
    {
        QFile file(settingsPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Held by pointer so that init() can put a new directory in its place. Replacing the pointer
    // destroys the old QTemporaryDir, which deletes that directory with everything the previous
    // row wrote.
    std::unique_ptr<QTemporaryDir> m_config;
    // One directory for the whole life of the test object, unlike m_config: nothing in it is
    // cleared between rows.
    QTemporaryDir m_runtime;
};

// The local QFile is closed, and so flushed, when this function returns. The settings are
// therefore complete on disk before the test function starts a process that reads them.
void TestStations::init()
{
    m_config = std::make_unique<QTemporaryDir>();
    QVERIFY(m_config->isValid());
    QFile file(settingsPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(kSettings), kSettings.size());
}

void TestStations::refusals_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");

    QTest::newRow("unknown station") << QStringList{"--station", "Atlantis", "--print"} << 5
                                     << "no tide station matches 'Atlantis'";
    // The user's text is echoed quoted, on one line and cut short.
    QTest::newRow("station with a line break")
        << QStringList{"--station", "Seattle\n[evil]", "--print"} << 5
        << "no tide station matches 'Seattle\\n[evil]'\n";
    QTest::newRow("station of 100 000 characters")
        << QStringList{"--station", QString(100000, u'a'), "--print"} << 5
        << "matches '" + QString(60, u'a') + "...'\n";
    // The place made of words typed first, then the others by name.
    QTest::newRow("ambiguous station")
        << QStringList{"--station", "boston harbor", "--table"} << 5
        << "'boston harbor' matches 11 tide stations; give one name in full:\n"
           "  Boston, Boston Harbor, Massachusetts (harmonic, 0.0 km)\n"
           "  Amelia Earhart Dam, Mystic River, Boston Harbor, Massachusetts (harmonic, 5.1 km)\n";
    // Several harmonic records of the place: the place's own first.
    QTest::newRow("ambiguous place")
        << QStringList{"--station", "oakland", "--table"} << 5
        << "'oakland' matches 8 tide stations; give one name in full:\n"
           "  Oakland, Matson Wharf, San Francisco Bay, California (offsets from San Francisco, "
           "San Francisco Bay, California, 0.0 km)\n"
           "  Oakland Airport, San Francisco Bay, California";
    QTest::newRow("below and above")
        << atSanFrancisco({"--table", "--below", "1", "--above", "2"}) << 2 << "--above";
    QTest::newRow("below no number")
        << atSanFrancisco({"--table", "--below", "1,2"}) << 2 << "--below must be a level";
    QTest::newRow("daylight alone") << atSanFrancisco({"--table", "--daylight"}) << 2
                                    << "--daylight goes only with --below or --above";
    QTest::newRow("daylight for the one-tide model")
        << QStringList{"--table", "--below", "30", "--daylight"} << 2 << "need a station";
    QTest::newRow("share of the range over 100")
        << QStringList{"--table", "--above", "120"} << 2 << "percentage of the range";
    QTest::newRow("level windows of a current")
        << QStringList{"--station", "Deception Pass (Narrows) (Depth 47.1ft)", "--table", "--below",
                       "1"}
        << 2 << "--below, --above and --moon go only with a tide station";
    QTest::newRow("moon of a current")
        << QStringList{"--station", "Deception Pass (Narrows) (Depth 47.1ft)", "--table", "--moon"}
        << 2 << "go only with a tide station";
    QTest::newRow("near no place") << QStringList{"--near", "Boston"} << 2 << "--near must be";
    QTest::newRow("near out of range")
        << QStringList{"--near", "42.35,-191"} << 2 << "--near must be";
    QTest::newRow("count of none")
        << QStringList{"--near", "42,-71", "--count", "0"} << 2 << "--count must be";
    QTest::newRow("count without near")
        << QStringList{"--stations", "--count", "3"} << 2 << "--count goes only with --near";
    QTest::newRow("units unknown") << atSanFrancisco({"--table", "--units", "yards"}) << 2
                                   << "--units must be feet or metres, not 'yards'";
    QTest::newRow("units with the clock's texts")
        << QStringList{"--print", "--units", "feet"} << 2 << "--units goes only with";
    QTest::newRow("a current station")
        << QStringList{"--station", "Golden Gate Point, off, Sarasota Bay, Florida Current",
                       "--json"}
        << 5 << "is not a tide station";
    QTest::newRow("a current station to store")
        << QStringList{"--set-high-tide", "--station", "Sarasota Bay, Florida Current"} << 5
        << "is not a tide station";
    QTest::newRow("missing harmonics file")
        << QStringList{"--harmonics", "/nonexistent.tcd", "--station", "x", "--print"} << 5
        << "cannot read the harmonics file /nonexistent.tcd";
    QTest::newRow("harmonics file that is not one")
        << QStringList{"--harmonics", QStringLiteral(EBBMARK_EXECUTABLE), "--stations"} << 5
        << "cannot read the harmonics file";
    QTest::newRow("no days") << atSanFrancisco({"--table", "--days", "0"}) << 2 << "--days";
    QTest::newRow("too many days") << atSanFrancisco({"--table", "--days", "367"}) << 2 << "--days";
    QTest::newRow("days not a number") << QStringList{"--table", "--days", "7d"} << 2 << "--days";
    QTest::newRow("days without a table") << QStringList{"--print", "--days", "3"} << 2 << "--days";
    QTest::newRow("alarm of a day and a minute")
        << QStringList{"--ical", "t.ics", "--alarm", "1441"} << 2 << "--alarm";
    QTest::newRow("alarm not a number")
        << QStringList{"--ical", "t.ics", "--alarm", "-5"} << 2 << "--alarm";
    QTest::newRow("alarm without a calendar")
        << QStringList{"--table", "--alarm", "30"} << 2 << "--alarm goes only with --ical";
    QTest::newRow("place with a station")
        << QStringList{"--set-high-tide", "--station", kSanFrancisco, "--place", "Pier"} << 2
        << "--place";
    QTest::newRow("harmonics without a station")
        << QStringList{"--print", "--harmonics", "/nonexistent.tcd"} << 2 << "--harmonics";
    QTest::newRow("station with stations")
        << QStringList{"--stations", "--station", "x"} << 2 << "--stations";
    QTest::newRow("two texts to list")
        << QStringList{"--stations", "San", "Francisco"} << 2 << "Francisco";
    QTest::newRow("unknown station to follow")
        << QStringList{"--set-station", "Atlantis"} << 5 << "no tide station matches 'Atlantis'";
    QTest::newRow("ambiguous station to follow") << QStringList{"--set-station", "boston harbor"}
                                                 << 5 << "'boston harbor' matches 11 tide stations";
    QTest::newRow("current station to follow")
        << QStringList{"--set-station", "Sarasota Bay, Florida Current"} << 2
        << "names a current station, and the clock follows tide stations only; see currents "
           "with --stations TEXT --currents";
    QTest::newRow("current station's month")
        << QStringList{"--station", "Sarasota Bay, Florida Current", "--table", "--month",
                       "2027-01"}
        << 2 << "names a current station, and the tide book is of tide stations only";
    QTest::newRow("current station's tide book")
        << QStringList{"--station", "Sarasota Bay, Florida Current", "--pdf", "book.pdf"} << 2
        << "names a current station, and the tide book is of tide stations only";
    QTest::newRow("currents without a listing")
        << QStringList{"--table", "--currents"} << 2 << "--currents goes only with";
    QTest::newRow("station to follow from another file")
        << QStringList{"--set-station", kSanFrancisco, "--harmonics", "/nonexistent.tcd"} << 2
        << "--harmonics and --set-station";
    QTest::newRow("station to follow with a moment")
        << at({"--set-station", kSanFrancisco}, "1/1/95", "6:00", "PM") << 2
        << "--date and --set-station";
    QTest::newRow("station to follow while printing")
        << QStringList{"--print", "--set-station", kSanFrancisco} << 2 << "cannot be used together";
    QTest::newRow("a station's high after the present")
        << at({"--set-high-tide", "--station", kSanFrancisco}, "1/1/2050", "9:00", "AM") << 4
        << "must be earlier";
    QTest::newRow("an entry that is no date")
        << at(atSanFrancisco({"--table"}), "2/30/2026", "6:00", "AM") << 3
        << "Invalid date or time.";
}

// The station whose place is the text typed comes first, then places that start with it.
void TestStations::listingPlaceFirst_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("first");
    QTest::newRow("a place") << "Boston" << "Boston, Boston Harbor, Massachusetts\t";
    QTest::newRow("the start of a place") << "seattl" << "Seattle, Puget Sound, Washington\t";
    QTest::newRow("a whole name") << "Boston Light, Boston Harbor, Massachusetts"
                                  << "Boston Light, Boston Harbor, Massachusetts\t";
}

void TestStations::listingPlaceFirst()
{
    QFETCH(QString, text);
    QFETCH(QString, first);
    const CommandRun result = run({"--stations", text});
    QCOMPARE(result.status, 0);
    QVERIFY2(result.out.startsWith(first), qPrintable(result.out.left(200)));
}

// In the text output each line is the name, the distance and the kind of station, separated by
// tabs. The JSON row gives names only, because the test picks the name out of each object.
void TestStations::nearestStations_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("expected"); // the first lines, or the JSON objects' names

    const QString boston = QStringLiteral("Boston, Boston Harbor, Massachusetts");
    QTest::newRow("decimal degrees")
        << QStringList{"--near", "42.35,-71.05", "--count", "2"}
        << QStringList{boston + "\t0.4 km\tharmonic",
                       "Charlestown, Charles River entrance, Boston Harbor, Massachusetts\t"
                       "2.4 km\toffsets from " +
                           boston};
    // The same place as in the row above: 21/60 is 0.35 and 3/60 is 0.05, with W for the minus
    // sign. The miles are not worked out from the rounded kilometres: 0.4 km would be 0.249 mi and
    // show as 0.2.
    QTest::newRow("degrees and minutes, in miles")
        << QStringList{"--near", "42°21'N, 71°03'W", "--count", "1", "--units", "feet"}
        << QStringList{boston + "\t0.3 mi\tharmonic"};
    // A harmonic record and its "(sub)" twin at the same place: the harmonic one first.
    QTest::newRow("twins") << QStringList{"--near", "42.3867,-71.0233", "--count", "2"}
                           << QStringList{"Chelsea St. Bridge, Chelsea River, Boston Harbor, "
                                          "Massachusetts\t0.0 km\tharmonic",
                                          "Chelsea St. Bridge, Chelsea River, Boston Harbor, "
                                          "Massachusetts (sub)\t0.0 km\toffsets from " +
                                              boston};
    // Without --count, so this row also covers the default of ten stations, which the test checks
    // by the size of the array.
    QTest::newRow("json") << QStringList{"--near", "42.35,-71.05", "--json"}
                          << QStringList{boston, "Charlestown, Charles River entrance, Boston "
                                                 "Harbor, Massachusetts"};
}

void TestStations::nearestStations()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, expected);
    const CommandRun result = run(arguments);
    QCOMPARE(result.err, QString());
    QCOMPARE(result.status, 0);
    if (!arguments.contains("--json")) {
        const QStringList lines = result.out.split(u'\n', Qt::SkipEmptyParts);
        // Every text row has to carry --count, as the number after it is the expected number of
        // lines. Without the option indexOf() gives -1, value(0) is then "--near", and that
        // converts to 0.
        QCOMPARE(lines.size(), arguments.value(arguments.indexOf("--count") + 1).toInt());
        QCOMPARE(lines.mid(0, expected.size()), expected);
        return;
    }
    const QJsonArray stations = QJsonDocument::fromJson(result.out.toUtf8()).array();
    QCOMPARE(stations.size(), 10);
    double before = 0;
    for (qsizetype i = 0; i < stations.size(); ++i) {
        const QJsonObject station = stations[i].toObject();
        if (i < expected.size()) {
            QCOMPARE(station.value("name").toString(), expected[i]);
        }
        // A missing distance reads as -1, which is below the starting value of 0, and so fails the
        // next check. Equal distances are allowed, because a station and its "(sub)" twin lie at
        // the same place.
        const double distance = station.value("distance_km").toDouble(-1);
        QVERIFY(distance >= before);
        before = distance;
    }
}

// Heights in the setting's unit, else the locale's, unless --units says otherwise; JSON
// keeps metres and names the unit and the datum.
void TestStations::unitsInTableJsonAndCalendar_data()
{
    QTest::addColumn<QByteArray>("setting");
    QTest::addColumn<QStringList>("option");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("feet");
    QTest::newRow("no setting, C locale") << QByteArray() << QStringList{} << "C.UTF-8" << false;
    QTest::newRow("no setting, US locale")
        << QByteArray() << QStringList{} << "en_US.UTF-8" << true;
    QTest::newRow("setting feet") << QByteArray("Units=feet\n") << QStringList{} << "C.UTF-8"
                                  << true;
    QTest::newRow("setting metres in the US")
        << QByteArray("Units=Metres\n") << QStringList{} << "en_US.UTF-8" << false;
    QTest::newRow("--units over the setting")
        << QByteArray("Units=feet\n") << QStringList{"--units", "metres"} << "C.UTF-8" << false;
}

void TestStations::unitsInTableJsonAndCalendar()
{
    QFETCH(QByteArray, setting);
    QFETCH(QStringList, option);
    QFETCH(QString, locale);
    QFETCH(bool, feet);
    QFile file(settingsPath());
    // Opening with WriteOnly truncates the file init() wrote, so the settings are built again from
    // kSettings with the row's line at the end.
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write(kSettings + setting) > 0);
    // The file object lives until the end of the test, so it has to be closed here; otherwise the
    // text could still be in its buffer when the first process reads the settings.
    file.close();
    // The function passed last changes the process's environment before it starts. It adds LC_ALL
    // to what is already set there, so the directories and the zone stay as they were; LC_ALL wins
    // over LANG and the other LC_ variables of the machine.
    const auto inLocale = [this, &locale](const QStringList& arguments) {
        return runCommand(QStringLiteral(EBBMARK_EXECUTABLE), arguments, m_config->path(),
                          m_runtime.path(), QStringLiteral("UTC"), false,
                          [&locale](QProcess& process) {
                              QProcessEnvironment environment = process.processEnvironment();
                              environment.insert(QStringLiteral("LC_ALL"), locale);
                              process.setProcessEnvironment(environment);
                          });
    };
    // Low water at 12:52:24 AM, 0.7676 m or 2.52 ft.
    const QStringList day =
        at(atSanFrancisco(QStringList{"--days", "1"} + option), "12/20/2026", "12:00", "AM");

    const CommandRun text = inLocale(QStringList{day} << "--table");
    QCOMPARE(text.status, 0);
    const QStringList lines = text.out.split(u'\n');
    QCOMPARE(lines[0], kSanFrancisco + "; times in America/Los_Angeles; " +
                           (feet ? "feet" : "metres") + " above Mean Lower Low Water");
    // 0.7676 m divided by 0.3048 is 2.518 ft, so feet show one decimal, 2.5, and metres two, 0.77.
    // The time 12:52:24 goes down to 12:52.
    QCOMPARE(lines[1], feet ? QStringLiteral("Sun 12-20-2026  12:52 AM  Low   2.5 ft")
                            : QStringLiteral("Sun 12-20-2026  12:52 AM  Low   0.77 m"));

    const CommandRun json = inLocale(QStringList{day} << "--table"
                                                      << "--json");
    QCOMPARE(json.status, 0);
    const QJsonObject document = QJsonDocument::fromJson(json.out.toUtf8()).object();
    QCOMPARE(document.value("units").toString(), feet ? "feet" : "metres");
    QCOMPARE(document.value("datum").toString(), QStringLiteral("Mean Lower Low Water"));
    const QJsonObject low = document.value("events").toArray().first().toObject();
    // The same number is expected in the rows for feet and for metres: 0.7676 to three decimals.
    // The time below is rounded to the minute as in the text, so its seconds are 00 and not 24.
    QCOMPARE(low.value("level").toDouble(), 0.768);
    QCOMPARE(low.value("time").toString(), QStringLiteral("2026-12-20T00:52:00-08:00"));

    const QString path = m_config->filePath(QStringLiteral("day.ics"));
    QCOMPARE(inLocale(QStringList{day} << "--ical" << path).status, 0);
    QFile calendar(path);
    QVERIFY(calendar.open(QIODevice::ReadOnly));
    // iCalendar writes a comma inside a text value as a backslash and a comma and ends each line
    // with CR LF. The doubled backslash is C++ spelling for one. The raw bytes are compared here,
    // whereas a parser would undo the escape.
    const QByteArray summary = feet ? "SUMMARY:Low water 2.5 ft\\, San Francisco\r\n"
                                    : "SUMMARY:Low water 0.77 m\\, San Francisco\r\n";
    QVERIFY2(calendar.readAll().contains(summary), summary.constData());
}

// A refused command must leave no trace: nothing on standard output, the settings byte for byte as
// init() wrote them, and no other file, hidden or not, in the configuration directory. This
// matters most for the rows with --set-station and --set-high-tide, which would otherwise write
// the settings.
void TestStations::refusals()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, message);
    const CommandRun result = run(arguments);
    QCOMPARE(result.status, status);
    QVERIFY2(result.err.contains(message), qPrintable(result.err));
    QCOMPARE(result.out, QString());
    QCOMPARE(readSettings(), kSettings);
    QCOMPARE(QDir(m_config->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList{"ebbmark.INI"});
}

// The highs and lows worked out from the station's constants (see the prediction layer's
// tests): low 08:52:24Z 0.7676 m, high 15:25:50Z 1.9434 m, low 22:31:34Z -0.0844 m, each
// shown to the nearest minute after a line naming station, zone and datum.
void TestStations::weekOfTidesInTheStationsZone()
{
    const CommandRun result =
        run(at(atSanFrancisco({"--table", "--days", "7"}), "12/20/2026", "12:00", "AM"));
    QCOMPARE(result.err, QString());
    QCOMPARE(result.status, 0);
    QStringList lines = result.out.split(u'\n', Qt::SkipEmptyParts);
    // Seven days are 168 hours, and a high or low comes about every 6.2 hours, which makes some 27
    // events and the heading. The bounds leave room for three more or fewer, and they also ensure
    // that the fixed indexes below exist.
    QVERIFY2(lines.size() >= 25 && lines.size() <= 31, qPrintable(result.out));
    // Takes the heading off the list, so that lines[0] is the first event and the loop below sees
    // events only.
    QCOMPARE(lines.takeFirst(),
             kSanFrancisco + QStringLiteral("; times in America/Los_Angeles; "
                                            "metres above Mean Lower Low Water"));
    QCOMPARE(lines[0], QStringLiteral("Sun 12-20-2026  12:52 AM  Low   0.77 m"));
    // 15:25:50Z is 7:25:50 AM at -08:00 and rounds up to 7:26; in the same way 22:31:34Z becomes
    // 2:32 PM.
    QCOMPARE(lines[1], QStringLiteral("Sun 12-20-2026   7:26 AM  High  1.94 m"));
    QCOMPARE(lines[2], QStringLiteral("Sun 12-20-2026   2:32 PM  Low  -0.08 m"));
    // The columns have fixed widths: a space stands in for the first digit of a short hour, after
    // "Low", and for the sign of a height that is not negative. A change of padding fails here
    // even when the values are right.
    const QRegularExpression shape(QStringLiteral(
        R"(^(Sun|Mon|Tue|Wed|Thu|Fri|Sat) 12-(2\d|3[01])-2026  [ \d]\d:\d\d [AP]M  (High|Low ) [ -]\d\.\d\d m$)"));
    for (const QString& line : lines) {
        QVERIFY2(shape.match(line).hasMatch(), qPrintable(line));
    }
    // Seven days from midnight on the 20th end at midnight before the 27th, so the last event has
    // to fall on the 26th.
    QVERIFY(lines.last().startsWith(QStringLiteral("Sat 12-26-2026")));
}

void TestStations::presentAndPredictionAtAStation()
{
    const CommandRun prediction =
        run(at(atSanFrancisco({"--json"}), "12/20/2026", "12:00", "AM"), "Asia/Tokyo");
    QCOMPARE(prediction.status, 0);
    const QJsonObject tide = QJsonDocument::fromJson(prediction.out.toUtf8()).object();
    QCOMPARE(tide.value("place").toString(), QStringLiteral("SAN FRANCISCO"));
    QCOMPARE(tide.value("mode").toString(), QStringLiteral("prediction"));
    QCOMPARE(tide.value("target").toString(), QStringLiteral("2026-12-20T00:00:00-08:00"));
    QCOMPARE(tide.value("reference").toString(), QStringLiteral("2026-12-19T20:31:00-08:00"));
    QCOMPARE(tide.value("next_low").toString(), QStringLiteral("2026-12-20T00:52:00-08:00"));
    QCOMPARE(tide.value("next_high").toString(), QStringLiteral("2026-12-20T07:26:00-08:00"));
    QCOMPARE(tide.value("rising").toBool(true), false);
    QCOMPARE(tide.value("minutes_to_next_low").toInt(), 52);
    QCOMPARE(tide.value("minutes_to_next_high").toInt(), 445);
    // Falling from 1.1971 m at 8:30 PM to 0.7676 m at 12:52 AM: most of the way down.
    const QJsonObject waterline = tide.value("waterline").toObject();
    QCOMPARE(waterline.value("x").toInt() + waterline.value("y").toInt(), 822);
    const double level = tide.value("level").toDouble(-1);
    QVERIFY2(level > 0 && level < 0.1, qPrintable(QString::number(level)));

    const CommandRun present = run(atSanFrancisco({"--print"}));
    QCOMPARE(present.status, 0);
    const QStringList lines = present.out.split(u'\n');
    QCOMPARE(lines.size(), 7);
    QCOMPARE(lines[0], QStringLiteral("SAN FRANCISCO"));
    QVERIFY(lines[1].startsWith(QStringLiteral("High Tide: ")));
}

// Daylight-saving time ends at San Francisco at 2 AM on 1 November 2026: the times keep their
// order and change their offset from -07:00 to -08:00 once, in the table and its JSON.
void TestStations::tableAcrossTheEndOfDaylightSaving()
{
    // From noon on the 31st, two days reach into 2 November, which puts events on both sides of
    // the change of clocks.
    const QStringList table =
        at(atSanFrancisco({"--table", "--days", "2"}), "10/31/2026", "12:00", "PM");
    const CommandRun text = run(table);
    // The list is copied before "--json" is added, so both runs get the same arguments otherwise
    // and their events can be matched by index.
    const CommandRun json = run(QStringList{table} << "--json");
    QCOMPARE(text.status, 0);
    QCOMPARE(json.status, 0);
    const QJsonObject document = QJsonDocument::fromJson(json.out.toUtf8()).object();
    QCOMPARE(document.value("place").toString(), kSanFrancisco);
    QCOMPARE(document.value("source").toString(), QStringLiteral("harmonics"));
    const QJsonArray events = document.value("events").toArray();
    // mid(1) drops the heading, which has no counterpart among the JSON events.
    const QStringList lines = text.out.split(u'\n', Qt::SkipEmptyParts).mid(1);
    QCOMPARE(lines.size(), events.size());
    QVERIFY(events.size() >= 7);
    int offsetChanges = 0;
    for (qsizetype i = 0; i < events.size(); ++i) {
        const QJsonObject event = events[i].toObject();
        const QDateTime time = isoTime(event.value("time"));
        QVERIFY(time.isValid());
        const QString type = event.value("type").toString();
        QVERIFY(type == QStringLiteral("high") || type == QStringLiteral("low"));
        QVERIFY(event.value("level").isDouble());
        QVERIFY(lines[i].contains(type == QStringLiteral("high") ? "High" : "Low"));
        // The text shows the same local time as the JSON.
        QVERIFY2(
            lines[i].contains(
                time.toOffsetFromUtc(time.offsetFromUtc()).toString(QStringLiteral("MM-dd-yyyy"))),
            qPrintable(lines[i]));
        if (i > 0) {
            const QDateTime before = isoTime(events[i - 1].toObject().value("time"));
            // QDateTime compares instants, not the digits shown, so the order is tested correctly
            // even in the hour that the clocks go through twice.
            QVERIFY(before < time);
            // The comparison is a bool and adds 1 where two neighbours have different offsets.
            // With the first at -07:00, the last at -08:00 and exactly one change, no event in
            // between can have slipped back.
            offsetChanges += before.offsetFromUtc() != time.offsetFromUtc();
        }
    }
    QCOMPARE(isoTime(events.first().toObject().value("time")).offsetFromUtc(), -7 * 3600);
    QCOMPARE(isoTime(events.last().toObject().value("time")).offsetFromUtc(), -8 * 3600);
    QCOMPARE(offsetChanges, 1);
}

// Without a station the table is the clock's own: the reference, 12/12/92 12:21 PM, and a
// high or low every 6 h 12 min 30 s after it, to the nearest minute, with no heights.
void TestStations::referenceModelTable()
{
    // Traced from 12:21 PM on the 12th: two steps of 6:12:30 give the high at 12:46 AM, a third
    // the low at 6:58:30, shown as 6:59. Then come 1:11 PM and 7:23:30 PM, shown as 7:24. The next
    // high, at 1:36 AM on the 14th, lies outside the one day asked for, which leaves four events.
    const QStringList table = at({"--table", "--days", "1"}, "12/13/92", "12:00", "AM");
    const CommandRun text = run(table, "PST8PDT");
    QCOMPARE(text.status, 0);
    QCOMPARE(text.out, QStringLiteral("Deep Run; times in PST8PDT; one-tide model, no heights\n"
                                      "Sun 12-13-1992  12:46 AM  High\n"
                                      "Sun 12-13-1992   6:59 AM  Low\n"
                                      "Sun 12-13-1992   1:11 PM  High\n"
                                      "Sun 12-13-1992   7:24 PM  Low\n"));
    const CommandRun json = run(QStringList{table} << "--json", "PST8PDT");
    QCOMPARE(json.status, 0);
    const QJsonObject document = QJsonDocument::fromJson(json.out.toUtf8()).object();
    QCOMPARE(document.value("place").toString(), QStringLiteral("Deep Run"));
    QCOMPARE(document.value("source").toString(), QStringLiteral("reference"));
    const QJsonArray events = document.value("events").toArray();
    QCOMPARE(events.size(), 4);
    QCOMPARE(events[0].toObject().value("time").toString(),
             QStringLiteral("1992-12-13T00:46:00-08:00"));
    QCOMPARE(events[0].toObject().value("type").toString(), QStringLiteral("high"));
    // isNull() is false for a key that is absent, so the level has to be written as an explicit
    // null. The same goes for the datum below.
    QVERIFY(events[0].toObject().value("level").isNull());
    QCOMPARE(events[1].toObject().value("time").toString(),
             QStringLiteral("1992-12-13T06:59:00-08:00"));
    QVERIFY(document.value("datum").isNull());
}

// Below 1.2 m at San Francisco over the end of daylight saving (2 AM, 1 November 2026): each
// window holds the lows under the level and no high, lasts what its ends say (one runs from
// 6:26 PM PDT to 3:42 AM PST), its daylight part lies within it, and a calendar has one event
// for each.
void TestStations::levelWindowsAroundTheLows()
{
    const QStringList below =
        at(atSanFrancisco({"--days", "2", "--below", "1.2", "--units", "metres"}), "10/31/2026",
           "12:00", "PM");
    const CommandRun json = run(QStringList{below} << "--table"
                                                   << "--json");
    QCOMPARE(json.err, QString());
    QCOMPARE(json.status, 0);
    const QJsonObject document = QJsonDocument::fromJson(json.out.toUtf8()).object();
    const QJsonObject level = document.value("level").toObject();
    QCOMPARE(level.value("value").toDouble(), 1.2);
    QCOMPARE(level.value("units").toString(), QStringLiteral("metres"));
    QCOMPARE(level.value("relation").toString(), QStringLiteral("below"));
    QCOMPARE(level.value("daylight").toBool(true), false);
    const QJsonArray windows = document.value("windows").toArray();
    const QJsonArray events = document.value("events").toArray();
    QVERIFY(windows.size() >= 2);
    std::vector<std::pair<QDateTime, QDateTime>> spans;
    for (const QJsonValue& value : windows) {
        const QJsonObject window = value.toObject();
        const QDateTime start = isoTime(window.value("start"));
        const QDateTime end = isoTime(window.value("end"));
        QCOMPARE(window.value("minutes").toInt(), start.secsTo(end) / 60);
        spans.emplace_back(start, end);
    }
    for (const QJsonValue& value : events) {
        const QJsonObject event = value.toObject();
        const QDateTime time = isoTime(event.value("time"));
        const bool inWindow = std::any_of(spans.begin(), spans.end(), [&](const auto& span) {
            return span.first <= time && time < span.second;
        });
        const bool under = event.value("level").toDouble() < 1.2;
        QVERIFY2(inWindow == under, qPrintable(event.value("time").toString()));
    }
    const auto overTheChange = std::find_if(spans.begin(), spans.end(), [](const auto& span) {
        return span.first.offsetFromUtc() == -7 * 3600 && span.second.offsetFromUtc() == -8 * 3600;
    });
    QVERIFY(overTheChange != spans.end());
    QCOMPARE(overTheChange->first.secsTo(overTheChange->second) / 60, 10 * 60 + 16);

    const CommandRun text = run(QStringList{below} << "--table");
    QVERIFY2(text.out.contains(QStringLiteral("\nBelow 1.20 m:\n")), qPrintable(text.out));
    QVERIFY2(text.out.contains(QStringLiteral(
                 "Sat 10-31-2026   6:26 PM – Sun 11-01-2026   3:42 AM  10 h 16 min\n")),
             qPrintable(text.out));

    // In daylight: parts of the same windows, between sunrise and sunset.
    const CommandRun daylight = run(QStringList{below} << "--table"
                                                       << "--json"
                                                       << "--daylight");
    const QJsonArray parts =
        QJsonDocument::fromJson(daylight.out.toUtf8()).object().value("windows").toArray();
    QVERIFY(!parts.isEmpty() && parts.size() <= windows.size());
    for (const QJsonValue& value : parts) {
        const QDateTime start = isoTime(value.toObject().value("start"));
        const QDateTime end = isoTime(value.toObject().value("end"));
        QVERIFY(std::any_of(spans.begin(), spans.end(), [&](const auto& span) {
            return span.first <= start && end <= span.second;
        }));
        QVERIFY2(start.time() >= QTime(6, 0) && end.time() <= QTime(18, 0),
                 qPrintable(value.toObject().value("start").toString()));
    }

    const QString path = m_config->filePath(QStringLiteral("windows.ics"));
    const CommandRun calendar = run(QStringList{below} << "--ical" << path << "--alarm"
                                                       << "30");
    QCOMPARE(calendar.status, 0);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString ics = QString::fromUtf8(file.readAll());
    QCOMPARE(ics.count(QStringLiteral("BEGIN:VEVENT")), windows.size());
    QCOMPARE(ics.count(QStringLiteral("TRIGGER:-PT30M")), windows.size());
    QVERIFY(ics.contains(QStringLiteral("SUMMARY:Below 1.20 m\\, San Francisco")));
}

// A station kept in French time gives Brest's coefficient on each high water, in the text and
// the JSON; a low has none, and a station elsewhere none unless the preference asks.
void TestStations::coefficientsAtAFrenchStation()
{
    const QString fixture = m_config->filePath(QStringLiteral("france.tcd"));
    TcdFixtureTexts texts;
    texts.name = "Port Test, Finistère";
    texts.zone = ":Europe/Paris";
    QVERIFY(writeTcdFixture(fixture.toStdString(), texts));
    const QStringList table =
        at({"--harmonics", fixture, "--station", "Port Test", "--table", "--days", "2"}, "3/9/2027",
           "12:00", "AM");
    const CommandRun json = run(QStringList{table} << "--json");
    QCOMPARE(json.err, QString());
    const QJsonArray events =
        QJsonDocument::fromJson(json.out.toUtf8()).object().value("events").toArray();
    QVERIFY(events.size() >= 6);
    for (const QJsonValue& value : events) {
        const QJsonObject event = value.toObject();
        const bool high = event.value("type").toString() == u"high";
        QCOMPARE(event.contains("coefficient"), high);
        if (high) {
            // Spring tides after the new moon of 8 March 2027.
            const int coefficient = event.value("coefficient").toInt();
            QVERIFY2(coefficient >= 85 && coefficient <= 110,
                     qPrintable(QString::number(coefficient)));
        }
    }
    const CommandRun text = run(table);
    QVERIFY2(text.out.contains(
                 QRegularExpression(QStringLiteral(R"(High +\d+\.\d\d m  coefficient \d+\n)"))),
             qPrintable(text.out));
    // Springs and neaps look days beyond the table, never beyond the years the file covers.
    const CommandRun lastDay = run(
        at({"--harmonics", fixture, "--station", "Port Test", "--table", "--json", "--days", "1"},
           "12/30/2027", "12:00", "AM"));
    QCOMPARE(lastDay.err, QString());
    QCOMPARE(lastDay.status, 0);
    const CommandRun elsewhere =
        run(at(atSanFrancisco({"--table", "--json", "--days", "1"}), "3/9/2027", "12:00", "AM"));
    QVERIFY(!elsewhere.out.contains(QStringLiteral("coefficient")));
    // Asked for, elsewhere too: the same Brest tide in the text and the JSON.
    QFile file(settingsPath());
    QVERIFY(file.open(QIODevice::Append));
    file.write("[Preferences]\nCoefficientEverywhere=1\n");
    file.close();
    const QStringList sanFrancisco =
        at(atSanFrancisco({"--table", "--days", "1"}), "3/9/2027", "12:00", "AM");
    QVERIFY(run(QStringList{sanFrancisco} << "--json").out.contains("\"coefficient\": "));
    QVERIFY(run(sanFrancisco)
                .out.contains(QRegularExpression(QStringLiteral(R"(  coefficient \d+\n)"))));
}

void TestStations::calendarReadByAParser()
{
    const QString path = m_config->filePath(QStringLiteral("tides.ics"));
    const QStringList week = at(atSanFrancisco({"--days", "3"}), "12/20/2026", "12:00", "AM");
    const CommandRun written = run(QStringList{week} << "--ical" << path);
    QCOMPARE(written.err, QString());
    QCOMPARE(written.status, 0);
    QCOMPARE(written.out, QString());
    // The table for the same days is the reference for the calendar: both have to hold the same
    // events at the same rounded times.
    const CommandRun json = run(QStringList{week} << "--table"
                                                  << "--json");
    const QJsonArray events =
        QJsonDocument::fromJson(json.out.toUtf8()).object().value("events").toArray();

    // Debian's own iCalendar parser reads the file back: one line per event, in order.
    static constexpr const char* kReader = R"(
import sys, icalendar
calendar = icalendar.Calendar.from_ical(open(sys.argv[1], 'rb').read())
assert calendar['VERSION'] == '2.0' and calendar['PRODID']
for event in calendar.walk('VEVENT'):
    start = event.decoded('DTSTART')
    assert start.utcoffset().total_seconds() == 0
    print(int(start.timestamp()), event['UID'], event['SUMMARY'], sep='|')
)";
    QProcess python;
    // With -c, Python's sys.argv[0] is "-c" itself, so the script finds the calendar's path at
    // sys.argv[1].
    python.start(QStringLiteral("/usr/bin/python3"), {"-c", kReader, path});
    // Also false when the interpreter cannot be started. A failed assert or a missing icalendar
    // module shows up in the exit code instead, with Python's own message.
    QVERIFY(python.waitForFinished(30000));
    QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
    const QStringList read =
        QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    // Equal sizes are checked first, because the loop uses one index for both lists.
    QCOMPARE(read.size(), events.size());
    // Collects the UIDs in a set, which drops duplicates: if two events shared one, the set would
    // end up smaller than the list of events.
    QSet<QString> uids;
    for (qsizetype i = 0; i < read.size(); ++i) {
        const QStringList fields = read[i].split(u'|');
        const QJsonObject event = events[i].toObject();
        QCOMPARE(fields[0].toLongLong(), isoTime(event.value("time")).toSecsSinceEpoch());
        uids.insert(fields[1]);
        const QRegularExpressionMatch summary =
            QRegularExpression(
                QStringLiteral(R"(^(High|Low) water (-?\d+\.\d\d) m, San Francisco$)"))
                .match(fields[2]);
        QVERIFY2(summary.hasMatch(), qPrintable(fields[2]));
        QCOMPARE(summary.captured(1).toLower(), event.value("type").toString());
        // The summary has two decimals and the JSON three, so they can differ by half of 0.01, as
        // 0.77 and 0.765 do. The last 0.0001 is room for decimals that a double cannot hold
        // exactly.
        QVERIFY(std::abs(summary.captured(2).toDouble() - event.value("level").toDouble()) <=
                0.0051);
    }
    QCOMPARE(uids.size(), read.size());

    // A second run gives the same events the same UIDs, so a calendar updates them.
    QFile first(path);
    QVERIFY(first.open(QIODevice::ReadOnly));
    // The first version has to be read before the next run, which writes to the same path.
    const QByteArray before = first.readAll();
    first.close();
    QCOMPARE(run(QStringList{week} << "--ical" << path).status, 0);
    QFile second(path);
    QVERIFY(second.open(QIODevice::ReadOnly));
    // Only the UID lines are compared, in order, so other lines may differ from run to run. A line
    // keeps its carriage return after the split, which does no harm because both texts are treated
    // alike.
    const auto uidLines = [](const QByteArray& text) {
        QByteArrayList lines;
        for (const QByteArray& line : text.split('\n')) {
            if (line.startsWith("UID:")) {
                lines << line;
            }
        }
        return lines;
    };
    QCOMPARE(uidLines(second.readAll()), uidLines(before));
    QVERIFY(before.contains("\r\n"));
    QVERIFY(!before.contains("\n\n"));
}

// Each row gives the options before --ical and what a parser should find. The reader script prints
// a line break inside a description as a backslash and an n, so that an event stays on one line;
// that is why the expected texts contain a doubled backslash.
void TestStations::calendarEndsNamesAndReminders_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("calendarName");
    // What every event's description holds after its first line's kind.
    QTest::addColumn<QString>("described");
    // The parser's TRIGGER in seconds, "none" without --alarm.
    QTest::addColumn<QString>("trigger");

    const QStringList station = at(atSanFrancisco({"--days", "1"}), "12/20/2026", "12:00", "AM");
    // 30 minutes before the event is -30 * 60 = -1800 seconds, the sign meaning earlier than the
    // start.
    QTest::newRow("station with a reminder")
        << (QStringList{station} << "--alarm"
                                 << "30")
        << "Tides at San Francisco"
        << "m above the datum (Mean Lower Low Water).\\nPredicted by EBBMARK from the station's "
           "harmonic constants (source: CO-OPS Metadata API)."
        << "-1800";
    QTest::newRow("station without a reminder") << station << "Tides at San Francisco"
                                                << "(Mean Lower Low Water)"
                                                << "none";
    // Zero minutes still asks for a reminder, at the event's own time: the expected trigger is
    // "0", which is not the "none" of a calendar without --alarm. With no station, the name and
    // the source come from the stored reference.
    QTest::newRow("one-tide model, reminder at the moment")
        << (at({"--days", "1"}, "12/13/92", "12:00", "AM") << "--alarm"
                                                           << "0")
        << "Tides at Deep Run"
        << "water at Deep Run.\\nPredicted by EBBMARK from one observed high water "
           "(12-12-1992 12:21 PM)"
        << "0";
}

void TestStations::calendarEndsNamesAndReminders()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, calendarName);
    QFETCH(QString, described);
    QFETCH(QString, trigger);
    const QString path = m_config->filePath(QStringLiteral("tides.ics"));
    // The row's list is copied, and --ical with its path goes at the end, after whatever the row
    // already holds.
    const CommandRun written = run(QStringList{arguments} << "--ical" << path);
    QCOMPARE(written.err, QString());
    QCOMPARE(written.status, 0);

    // Per event: its length in seconds, its description, its reminder's action and trigger.
    static constexpr const char* kReader = R"(
import sys, icalendar
calendar = icalendar.Calendar.from_ical(open(sys.argv[1], 'rb').read())
print(calendar['X-WR-CALNAME'])
for event in calendar.walk('VEVENT'):
    length = (event.decoded('DTEND') - event.decoded('DTSTART')).total_seconds()
    alarms = event.walk('VALARM')
    assert len(alarms) <= 1
    alarm = '|'.join([str(alarms[0]['ACTION']), str(int(alarms[0].decoded('TRIGGER').total_seconds())),
                      str(alarms[0]['DESCRIPTION'] == event['SUMMARY'])]) if alarms else 'none'
    print(int(length), event['DESCRIPTION'].replace('\n', '\\n'), alarm, sep='|')
)";
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {"-c", kReader, path});
    QVERIFY(python.waitForFinished(30000));
    QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
    const QStringList read =
        QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    // One line for the calendar's name and at least three events, since a day holds three or four
    // highs and lows. The loop would pass without testing anything if there were no events.
    QVERIFY2(read.size() >= 4, qPrintable(read.join(u'\n')));
    QCOMPARE(read[0], calendarName);
    for (qsizetype i = 1; i < read.size(); ++i) {
        const QStringList fields = read[i].split(u'|');
        // One minute: calendars widen an event without an end, or of none, to an hour.
        QCOMPARE(fields[0], QStringLiteral("60"));
        QVERIFY2(fields[1].startsWith(u"High water at ") || fields[1].startsWith(u"Low water at "),
                 qPrintable(fields[1]));
        QVERIFY2(fields[1].contains(described), qPrintable(fields[1]));
        // The third part onwards is the reminder: either "none" alone or action, trigger and
        // Python's True or False, for example DISPLAY|-1800|True. True means that the reminder's
        // text equals the event's summary.
        QCOMPARE(fields.mid(2).join(u'|'),
                 trigger == u"none" ? trigger : QStringLiteral("DISPLAY|%1|True").arg(trigger));
    }
}

void TestStations::listsStations()
{
    const CommandRun text = run({"--stations", "PIER 22"});
    QCOMPARE(text.status, 0);
    const QString file = QStringLiteral("/usr/share/xtide/harmonics-dwf-20191229-free.tcd");
    QCOMPARE(text.out,
             QStringLiteral("Rincon Point, Pier 22\u00BD, San Francisco Bay, California\t37.79\t"
                            "-122.387\treference\t") +
                 file +
                 QStringLiteral("\tPublic domain\n"
                                "Rincon Point, Pier 22\u00BD, San Francisco Bay, California (sub)\t"
                                "37.79\t-122.387\tsubordinate\t") +
                 file + QStringLiteral("\tPublic domain\n"));
    const CommandRun json = run({"--stations", "Pier 22\u00BD", "--json"});
    QCOMPARE(json.status, 0);
    const QJsonArray stations = QJsonDocument::fromJson(json.out.toUtf8()).array();
    QCOMPARE(stations.size(), 2);
    const QJsonObject station = stations[0].toObject();
    QCOMPARE(station.keys().size(), 12);
    QCOMPARE(station.value("provider").toString(), QStringLiteral("NOAA"));
    QCOMPARE(station.value("station_id").toString(), QStringLiteral("9414317"));
    QCOMPARE(station.value("data").toString(), QStringLiteral("published constants"));
    QCOMPARE(station.value("data_note").toString(),
             QStringLiteral("NOAA's published constants (station 9414317)."));
    QCOMPARE(station.value("aliases").toArray(), QJsonArray());
    QCOMPARE(station.value("source").toString(), file);
    QCOMPARE(station.value("licence").toString(), QStringLiteral("Public domain"));
    QCOMPARE(station.value("name").toString(),
             QStringLiteral("Rincon Point, Pier 22\u00BD, San Francisco Bay, California"));
    QCOMPARE(station.value("latitude").toDouble(), 37.79);
    QCOMPARE(station.value("longitude").toDouble(), -122.387);
    QCOMPARE(station.value("type").toString(), QStringLiteral("reference"));
    QCOMPARE(station.value("time_zone").toString(), QStringLiteral("America/Los_Angeles"));

    const CommandRun all = run({"--stations"});
    QCOMPARE(all.status, 0);
    const QStringList lines = all.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3570);
    QVERIFY(!all.out.contains(QStringLiteral("Current")));
    QVERIFY(all.out.contains(QStringLiteral("\tsubordinate\t")));
    QCOMPARE(run({"--stations", "Atlantis", "--json"}).out, QStringLiteral("[]\n"));
    // An empty list is not left unexplained.
    const CommandRun none = run({"--stations", "Atlantis"});
    QCOMPARE(none.status, 0);
    QCOMPARE(none.out, QString());
    QCOMPARE(none.err, QStringLiteral("ebbmark: no tide station matches 'Atlantis'\n"));
}

// Current stations are listed apart from tide stations and predicted with --table.
void TestStations::currentStations()
{
    const CommandRun listed = run({"--stations", "Deception Pass", "--currents"});
    QCOMPARE(listed.status, 0);
    const QStringList lines = listed.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 6);
    for (const QString& line : lines) {
        QVERIFY2(line.contains(QStringLiteral("Current\t")) &&
                     line.contains(QStringLiteral("\tcurrent, harmonic\tdepth ")),
                 qPrintable(line));
    }
    const CommandRun near = run({"--near", "48.4062,-122.6431", "--currents", "--count", "1"});
    // Three bins at one place: by name.
    QCOMPARE(near.out, QStringLiteral("Deception Pass (Narrows) (Depth 17.6ft), Rosario Strait, "
                                      "Washington Current\t0.0 km\tcurrent, harmonic\tdepth "
                                      "17.6 ft\n"));
    const CommandRun table =
        run(at({"--station", "Deception Pass (Narrows) (Depth 47.1ft)", "--table", "--days", "1"},
               "1/6/2027", "12:00", "AM"));
    QCOMPARE(table.status, 0);
    const QStringList rows = table.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(rows.value(0), QStringLiteral("Deception Pass (Narrows) (Depth 47.1ft), Rosario "
                                           "Strait, Washington Current; times in "
                                           "America/Los_Angeles; knots, flood 098°, ebb 270° "
                                           "true"));
    QCOMPARE(rows.size(), 9);
    QVERIFY2(rows[1].endsWith(QStringLiteral("Slack, ebb begins      0.0 kn")),
             qPrintable(rows[1]));
    QVERIFY2(rows[2].contains(QStringLiteral("Max ebb")) &&
                 rows[2].endsWith(QStringLiteral(" kn  270°")),
             qPrintable(rows[2]));
    // The clock's own modes stay with tide stations.
    const CommandRun print =
        run({"--station", "Deception Pass (Narrows) (Depth 47.1ft)", "--print"});
    QCOMPARE(print.status, 5);
    QVERIFY(print.err.contains(QStringLiteral("is not a tide station")));
}

void TestStations::currentJsonShape_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("ofEvents");
    const auto row = [](const char* key, QJsonValue::Type type, bool ofEvents) {
        QTest::addRow("%s%s", ofEvents ? "event " : "", key)
            << QString::fromLatin1(key) << int(type) << ofEvents;
    };
    row("kind", QJsonValue::String, false);
    row("place", QJsonValue::String, false);
    row("units", QJsonValue::String, false);
    row("depth_ft", QJsonValue::Double, false);
    row("flood_direction", QJsonValue::Double, false);
    row("ebb_direction", QJsonValue::Double, false);
    row("events", QJsonValue::Array, false);
    row("time", QJsonValue::String, true);
    row("type", QJsonValue::String, true);
    row("speed_knots", QJsonValue::Double, true);
    row("direction", QJsonValue::Double, true); // null at slack
}

void TestStations::currentJsonShape()
{
    QFETCH(QString, key);
    QFETCH(int, type);
    QFETCH(bool, ofEvents);
    const CommandRun json = run(at({"--station", "Deception Pass (Narrows) (Depth 47.1ft)",
                                    "--table", "--json", "--days", "2"},
                                   "1/6/2027", "12:00", "AM"));
    QCOMPARE(json.status, 0);
    const QJsonObject document = QJsonDocument::fromJson(json.out.toUtf8()).object();
    QCOMPARE(document.value("kind").toString(), QStringLiteral("current"));
    QCOMPARE(document.value("units").toString(), QStringLiteral("knots"));
    if (!ofEvents) {
        QCOMPARE(int(document.value(key).type()), type);
        return;
    }
    const QJsonArray events = document.value("events").toArray();
    QVERIFY(events.size() >= 14);
    const QStringList types{"slack", "max_flood", "max_ebb", "min_flood", "min_ebb"};
    for (const QJsonValue& value : events) {
        const QJsonObject event = value.toObject();
        QCOMPARE(event.keys().size(), 4);
        const bool slack = event.value("type").toString() == QStringLiteral("slack");
        QVERIFY(types.contains(event.value("type").toString()));
        const bool nullAtSlack = key == QStringLiteral("direction") && slack;
        QCOMPARE(int(event.value(key).type()), nullAtSlack ? int(QJsonValue::Null) : type);
        if (slack) {
            QCOMPARE(event.value("speed_knots").toDouble(), 0.0);
        }
    }
    QVERIFY(QDateTime::fromString(events.first().toObject().value("time").toString(), Qt::ISODate)
                .isValid());
    QVERIFY(events.first().toObject().value("time").toString().endsWith(QStringLiteral("-08:00")));
}

// The high water of 15:25:50Z before 12:00 PM at the station (20:00Z), stored as the user's
// own clock will read it, to the nearest minute as the table gives it.
void TestStations::setHighTideFromAStation_data()
{
    QTest::addColumn<QString>("zone");
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("user at the station") << QStringLiteral("America/Los_Angeles")
                                         << QByteArray("Location=San Francisco\nDate=12/1/2026\n"
                                                       "Time=5:47\nAMPM=0\n");
    QTest::newRow("user far away") << QStringLiteral("Asia/Tokyo")
                                   << QByteArray("Location=San Francisco\nDate=12/1/2026\n"
                                                 "Time=10:47\nAMPM=1\n");
}

void TestStations::setHighTideFromAStation()
{
    QFETCH(QString, zone);
    QFETCH(QByteArray, stored);
    const CommandRun result =
        run(at({"--set-high-tide", "--station", kSanFrancisco}, "12/1/2026", "12:00", "PM"), zone);
    QCOMPARE(result.err, QString());
    QCOMPARE(result.status, 0);
    // The whole file is compared, so the old place, date and time must all be replaced, and no
    // further key may appear.
    QCOMPARE(readSettings(), "[Ondavel]\n" + stored);

    // Now by default: the stored high is before the present moment, never after it.
    QCOMPARE(run({"--set-high-tide", "--station", kSanFrancisco}, zone).status, 0);
    // The stored high is read back through the program in the same zone it was stored in; in
    // another zone the same wall-clock digits would be another instant.
    const CommandRun print = run({"--json"}, zone);
    const QJsonObject tide = QJsonDocument::fromJson(print.out.toUtf8()).object();
    QCOMPARE(tide.value("place").toString(), QStringLiteral("SAN FRANCISCO"));
    const QDateTime reference = isoTime(tide.value("reference"));
    QVERIFY(reference < QDateTime::currentDateTimeUtc());
    // High waters come about half a day apart, so the last one is well within a day of the
    // present. An older one would mean that a high was passed over or that a zone was applied
    // wrongly.
    QVERIFY(reference > QDateTime::currentDateTimeUtc().addDays(-1));
}

// Tests and fuzzers call the command line in their own process: the station's zone is the
// run's only.
void TestStations::inProcessRunKeepsTheZone()
{
    qputenv("TZ", "Europe/Berlin");
    // RunCommandLine works in this process, without the environment that run() gives its child, so
    // the settings directory has to be set here. Otherwise the settings of whoever runs the tests
    // would be read.
    qputenv("XDG_CONFIG_HOME", m_config->path().toUtf8());
    QString output;
    QString errors;
    QTextStream out(&output);
    QTextStream err(&errors);
    QCOMPARE(RunCommandLine({"ebbmark", "--station", kSanFrancisco, "--print"}, out, err), 0);
    QCOMPARE(qgetenv("TZ"), QByteArray("Europe/Berlin"));
    qunsetenv("TZ");
    QCOMPARE(RunCommandLine({"ebbmark", "--station", kSanFrancisco, "--print"}, out, err), 0);
    // A variable that was not set must be gone again after the run. Putting back an empty TZ would
    // not be the same, as the C library takes an empty value to mean UTC.
    QVERIFY(!qEnvironmentVariableIsSet("TZ"));
}

// The casts and the L suffixes are needed: Qt Test wants each value to have exactly its column's
// type and stops the test otherwise.
void TestStations::stationCalendarLeavesTheProcessZone_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<qint64>("instant");
    QTest::addColumn<QString>("shown"); // the station's calendar fields
    QTest::addColumn<int>("weekday");
    QTest::addColumn<long>("offset");
    QTest::addColumn<int>("daylight");

    // 2026-01-15 12:00 UTC, a Thursday, and 2026-07-04 12:00 UTC, a Saturday.
    QTest::newRow("New York in winter") << QByteArray("America/New_York") << qint64(1768478400)
                                        << "2026-01-15 07:00" << 4 << -18000L << 0;
    QTest::newRow("New York in summer") << QByteArray("America/New_York") << qint64(1783166400)
                                        << "2026-07-04 08:00" << 6 << -14400L << 1;
    // Noon UTC plus 13 hours is 1 AM on the next day, a Friday, so date and weekday change along
    // with the hour. January is summer in Auckland, hence daylight time and 13 * 3600 = 46800.
    QTest::newRow("Auckland, the next day") << QByteArray("Pacific/Auckland") << qint64(1768478400)
                                            << "2026-01-16 01:00" << 5 << 46800L << 1;
    // A zone name that is not known gives plain UTC fields with offset 0, not an error and not the
    // user's zone.
    QTest::newRow("unknown zone, as UTC") << QByteArray("Nowhere/Atlantis") << qint64(1768478400)
                                          << "2026-01-15 12:00" << 4 << 0L << 0;
}

// A station's times are its zone's through the time layer alone: the process's TZ, and so
// the C library's local time, stay the user's meanwhile.
void TestStations::stationCalendarLeavesTheProcessZone()
{
    QFETCH(QByteArray, zone);
    QFETCH(qint64, instant);
    QFETCH(QString, shown);
    QFETCH(int, weekday);
    QFETCH(long, offset);
    QFETCH(int, daylight);
    const ZoneGuard user("Asia/Kolkata");
    // Asks the C library directly instead of going through CTime, so it shows the zone of the
    // process and not the one the scope has put in force.
    const auto libraryHour = [instant] {
        const auto time = static_cast<std::time_t>(instant);
        std::tm fields{};
        localtime_r(&time, &fields);
        return fields.tm_hour;
    };
    const StationCalendarZone station(zone.toStdString());
    {
        // The station's zone applies only while this object lives, and the inner braces mark out
        // that time. The checks after them find the user's zone again.
        const CalendarZoneScope scope(station);
        std::tm fields{};
        QVERIFY(CTime(instant).GetLocalTm(&fields));
        QCOMPARE(QString::asprintf("%04d-%02d-%02d %02d:%02d", fields.tm_year + 1900,
                                   fields.tm_mon + 1, fields.tm_mday, fields.tm_hour,
                                   fields.tm_min),
                 shown);
        QCOMPARE(fields.tm_wday, weekday);
        QCOMPARE(long(fields.tm_gmtoff), offset);
        QCOMPARE(fields.tm_isdst, daylight);
        // An entry typed as those fields is read back as the same instant.
        QCOMPARE(CTime(fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday, fields.tm_hour,
                       fields.tm_min, 0)
                     .GetTime(),
                 instant);
        // 12:00 UTC is 17:30 in Kolkata, all year.
        QCOMPARE(qgetenv("TZ"), QByteArray("Asia/Kolkata"));
        QCOMPARE(libraryHour(), 17);
    }
    // Outside the scope the same instant reads as 17:30 once more, this time through CTime.
    std::tm fields{};
    QVERIFY(CTime(instant).GetLocalTm(&fields));
    QCOMPARE(fields.tm_hour, 17);
}

void TestStations::followsAStation_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("number"); // NOAA's, stored beside the name
    QTest::newRow("full name") << kSanFrancisco << kSanFrancisco << "SAN FRANCISCO"
                               << "9414290";
    QTest::newRow("full name in other letters, beyond ASCII")
        << "rincon point, pier 22½, san francisco bay, california"
        << "Rincon Point, Pier 22½, San Francisco Bay, California"
        << "RINCON POINT"
        << "9414317";
    QTest::newRow("part of one name") << "alameda creek"
                                      << "Alameda Creek, San Francisco Bay, California"
                                      << "ALAMEDA CREEK"
                                      << "9414632";
}

void TestStations::followsAStation()
{
    QFETCH(QString, given);
    QFETCH(QString, stored);
    QFETCH(QString, place);
    QFETCH(QString, number);

    CommandRun result = run({"--set-station", given});
    QCOMPARE(result.err, QString());
    QCOMPARE(result.status, 0);
    QCOMPARE(readSettings(), kSettings + "Station=" + stored.toUtf8() +
                                 "\nStationAgency=NOS\nStationId=" + number.toUtf8() + "\n");
    // What the window shows, so the command line shows it too, and tables come from it.
    QCOMPARE(run({"--print"}).out.section('\n', 0, 0), place);
    QJsonObject table = QJsonDocument::fromJson(run({"--table", "--json"}).out.toUtf8()).object();
    QCOMPARE(table.value("source").toString(), QStringLiteral("harmonics"));
    QCOMPARE(table.value("place").toString(), stored);

    result = run({"--set-station", ""});
    QCOMPARE(result.status, 0);
    QCOMPARE(readSettings(), kSettings);
    QCOMPARE(run({"--print"}).out.section('\n', 0, 0), QStringLiteral("DEEP RUN"));
    table = QJsonDocument::fromJson(run({"--table", "--json"}).out.toUtf8()).object();
    QCOMPARE(table.value("source").toString(), QStringLiteral("reference"));
}

void TestStations::referenceStoresEndTheStation()
{
    // A reference from a station's prediction ends following another one...
    QCOMPARE(run({"--set-station", "Pensacola, Florida"}).status, 0);
    QCOMPARE(run({"--set-high-tide", "--station", kSanFrancisco}).status, 0);
    QVERIFY2(readSettings().contains("Location=San Francisco\n"), readSettings().constData());
    // The Station key has to be removed when a reference is stored. If it stayed, the followed
    // station would keep hiding the new reference, and the place printed below would still be
    // Pensacola.
    QVERIFY2(!readSettings().contains("Station="), readSettings().constData());
    QCOMPARE(run({"--print"}).out.section('\n', 0, 0), QStringLiteral("SAN FRANCISCO"));

    // ...and so does one the user observed.
    QCOMPARE(run({"--set-station", "Pensacola, Florida"}).status, 0);
    QCOMPARE(run(at({"--set-high-tide", "--place", "Harbour"}, "3/4/94", "5:07", "AM")).status, 0);
    // Comparing the whole file shows both effects of one command: all four reference keys are
    // replaced and the Station line is gone.
    QCOMPARE(readSettings(),
             QByteArray("[Ondavel]\nLocation=Harbour\nDate=3/4/94\nTime=5:07\nAMPM=0\n"));
    QCOMPARE(run({"--print"}).out.section('\n', 0, 0), QStringLiteral("HARBOUR"));
}

void TestStations::unusableFollowedStationIsExplained_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("reason");
    // In the words the command line gives for --station.
    QTest::newRow("no longer in the file")
        << QByteArray("Nowhere") << "no tide station matches 'Nowhere'";
    QTest::newRow("in several names")
        << QByteArray("boston harbor") << "'boston harbor' matches 11 tide stations";
    QTest::newRow("a current") << QByteArray("Sarasota Bay, Florida Current")
                               << "Big Sarasota Pass, Sarasota Bay, Florida Current is not a "
                                  "tide station (a current, or one without a reference)";
}

// The output and status of the stored reference, with a word on why the station was not used.
void TestStations::unusableFollowedStationIsExplained()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, reason);
    QFile file(settingsPath());
    // Appends to the file init() wrote, so the key lands in the same section, after the reference
    // that the run has to fall back on.
    QVERIFY(file.open(QIODevice::Append));
    QVERIFY(file.write("Station=" + name + "\n") > 0);
    // Closed before the first run, so that the process does not read the file while the line is
    // still in the buffer.
    file.close();
    const QString explained =
        "ebbmark: cannot follow the station named in the settings file: " + reason +
        "; the stored reference is used\n";
    // Both forms of output take the same way out: status 0, the reason once on the error stream
    // and the stored place on standard output. Keeping the reason off standard output leaves the
    // JSON readable for a parser.
    for (const QString& mode : {QStringLiteral("--print"), QStringLiteral("--json")}) {
        const CommandRun result = run({mode});
        QCOMPARE(result.status, 0);
        QCOMPARE(result.err, explained);
        QVERIFY2(result.out.contains("DEEP RUN"), qPrintable(result.out));
    }
}

void TestStations::harmonicsFilesFromOutside_data()
{
    // FIXTURE and DAMAGED in the arguments and in HFILE_PATH stand for the test's small file,
    // written with the name and zone given, and for a file that is not one.
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");

    const QByteArray pier = "Pier 22\xBD, Testing Bay";
    const QByteArray zone = ":America/Los_Angeles";
    const QStringList atPier{"--station", "Pier 22\u00BD, Testing Bay"};
    const QString cannotRead =
        QStringLiteral("ebbmark: cannot read the harmonics file DAMAGED: libtcd cannot read it\n");
    QTest::newRow("a file of HFILE_PATH, named as the source")
        << pier << zone << "FIXTURE" << QStringList{"--stations", "testing bay"} << 0
        << "Pier 22\u00BD, Testing Bay\t37.5\t-122.25\treference\tFIXTURE\tPublic Domain\n"
        << "";
    QTest::newRow("before Debian's file")
        << pier << zone << "FIXTURE" << QStringList{"--stations", "pier 22"} << 0
        << "Pier 22\u00BD Annex, Testing Bay\t37.75\t-122.5\tsubordinate\tFIXTURE\tPublic "
           "Domain\nRincon Point, Pier 22\u00BD, San Francisco Bay"
        << "";
    QTest::newRow("escapes in a name are not shown")
        << QByteArray("Evil\x1b]0;title\x07\x1b[2J Pier, Testing Bay") << zone << "FIXTURE"
        << QStringList{"--stations", "testing bay", "--json"} << 0
        << "{\"name\": \"Evil Pier, Testing Bay\""
        << "";
    QTest::newRow("a line break in a name")
        << QByteArray("Line\nBreak Pier, Testing Bay") << zone << "FIXTURE"
        << QStringList{"--stations", "testing bay"} << 0
        << "Line Break Pier, Testing Bay\t37.5\t-122.25\treference\t"
        << "";
    // A spreadsheet that opens a listing runs a field that starts with =, +, - or @.
    QTest::newRow("a formula listed") << QByteArray("=1+2 Pier, Testing Bay") << zone << "FIXTURE"
                                      << QStringList{"--stations", "testing bay"} << 0
                                      << "'=1+2 Pier, Testing Bay\t37.5\t-122.25\treference\t"
                                      << "";
    QTest::newRow("a formula kept in JSON")
        << QByteArray("=1+2 Pier, Testing Bay") << zone << "FIXTURE"
        << QStringList{"--stations", "testing bay", "--json"} << 0
        << "{\"name\": \"=1+2 Pier, Testing Bay\""
        << "";
    QTest::newRow("a formula nearest") << QByteArray("+Plus Pier, Testing Bay") << zone << "FIXTURE"
                                       << QStringList{"--near", "37.5,-122.25", "--count", "1"} << 0
                                       << "'+Plus Pier, Testing Bay\t0.0 km\tharmonic\n"
                                       << "";
    QTest::newRow("a negative nearest")
        << QByteArray("-Minus Pier, Testing Bay") << zone << "FIXTURE"
        << QStringList{"--near", "37.5,-122.25", "--count", "1"} << 0
        << "'-Minus Pier, Testing Bay\t0.0 km\tharmonic\n"
        << "";
    QTest::newRow("a formula heading a table")
        << QByteArray("@At Pier, Testing Bay") << zone << "FIXTURE"
        << at({"--station", "@At Pier, Testing Bay", "--table", "--days", "1"}, "6/1/2026", "12:00",
              "PM")
        << 0 << "'@At Pier, Testing Bay; times in America/Los_Angeles; "
        << "";
    QTest::newRow("an unknown zone gives UTC")
        << pier << QByteArray(":Mars/Olympus") << "FIXTURE"
        << at(atPier + QStringList{"--json"}, "6/1/2026", "12:00", "PM") << 0
        << "\"target\": \"2026-06-01T12:00:00+00:00\""
        << "ebbmark: Pier 22\u00BD, Testing Bay gives a time zone the system does not know, "
           "'Mars/Olympus'; its times are shown in UTC\n";
    QTest::newRow("a moment after the file's years")
        << pier << zone << "FIXTURE"
        << at(atPier + QStringList{"--print"}, "1/1/2030", "12:00", "PM") << 5 << ""
        << "ebbmark: the harmonics file of Pier 22\u00BD, Testing Bay covers only the years 2026 "
           "to 2027\n";
    QTest::newRow("a table past the file's years")
        << pier << zone << "FIXTURE"
        << at(atPier + QStringList{"--table", "--days", "7"}, "12/30/2027", "12:00", "PM") << 5
        << ""
        << "ebbmark: the harmonics file of Pier 22\u00BD, Testing Bay covers only the years 2026 "
           "to 2027\n";
    QTest::newRow("the only file asked for cannot be used")
        << pier << zone << "" << QStringList{"--harmonics", "DAMAGED", "--stations"} << 5 << ""
        << cannotRead;
    QTest::newRow("a file that cannot be used leaves the others")
        << pier << zone << "DAMAGED:FIXTURE" << QStringList{"--stations", "testing bay"} << 0
        << "Pier 22\u00BD, Testing Bay\t" << cannotRead;
    QTest::newRow("and the station asked for")
        << pier << zone << "DAMAGED:FIXTURE"
        << at(atPier + QStringList{"--print"}, "6/1/2026", "12:00", "PM") << 0 << "PIER 22\u00BD\n"
        << cannotRead;
}

void TestStations::harmonicsFilesFromOutside()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, zone);
    QFETCH(QString, path);
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);
    const QString fixture = m_config->filePath(QStringLiteral("small.tcd"));
    const QString damaged = m_config->filePath(QStringLiteral("damaged.tcd"));
    TcdFixtureTexts texts;
    texts.name = name.toStdString();
    texts.zone = zone.toStdString();
    QVERIFY(writeTcdFixture(fixture.toStdString(), texts));
    QFile file(damaged);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write("[VERSION] = not a harmonics file\n") > 0);
    file.close();
    const auto placed = [&](QString text) {
        return text.replace(QStringLiteral("FIXTURE"), fixture)
            .replace(QStringLiteral("DAMAGED"), damaged);
    };
    for (QString& argument : arguments) {
        argument = placed(argument);
    }
    const CommandRun result =
        runCommand(QStringLiteral(EBBMARK_EXECUTABLE), arguments, m_config->path(),
                   m_runtime.path(), QStringLiteral("UTC"), false, [&](QProcess& process) {
                       QProcessEnvironment environment = process.processEnvironment();
                       environment.insert(QStringLiteral("HFILE_PATH"), placed(path));
                       process.setProcessEnvironment(environment);
                   });
    QCOMPARE(result.err, placed(err));
    QCOMPARE(result.status, status);
    QVERIFY2(result.out.contains(placed(out)), qPrintable(result.out));
    QVERIFY(!result.out.contains(QChar(0x1B)));
}

// An import puts a file before Debian's that holds NOAA's San Francisco (9414290) under
// another name: a station followed by Debian's name, or by its number, is still followed, from
// the imported constants, by --print and by the tables alike.
void TestStations::followedStationSurvivesAnImport_data()
{
    QTest::addColumn<QByteArray>("stored"); // the settings' station keys
    QTest::addColumn<QString>("place");     // the clock's place
    QTest::addColumn<bool>("imported");     // from the imported file, else Debian's
    QTest::newRow("a Debian name with its number")
        << QByteArray("Station=San Francisco, San Francisco Bay, California\n"
                      "StationAgency=NOS\nStationId=9414290\n")
        << "SAN FRANCISCO" << true;
    QTest::newRow("a Debian name alone, as an older copy stored it")
        << QByteArray("Station=San Francisco, San Francisco Bay, California\n") << "SAN FRANCISCO"
        << true;
    QTest::newRow("a name no file holds, its number kept")
        << QByteArray("Station=San Francisco (Golden Gate), CA, United States\n"
                      "StationAgency=NOS\nStationId=9414290\n")
        << "PIER 22\u00BD" << true;
    QTest::newRow("a station the import does not hold")
        << QByteArray("Station=Alameda, San Francisco Bay, California\n"
                      "StationAgency=NOS\nStationId=9414750\n")
        << "ALAMEDA" << false;
}

void TestStations::followedStationSurvivesAnImport()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, place);
    QFETCH(bool, imported);
    const QString file = m_config->filePath(QStringLiteral("imported.tcd"));
    TcdFixtureTexts texts;
    texts.agency = "NOS";
    texts.stationId = "9414290";
    // Years around any day the test may run on.
    texts.firstYear = 2000;
    texts.years = 100;
    QVERIFY(writeTcdFixture(file.toStdString(), texts));
    const auto withImport = [&](const QStringList& arguments) {
        return runCommand(QStringLiteral(EBBMARK_EXECUTABLE), arguments, m_config->path(),
                          m_runtime.path(), QStringLiteral("America/Los_Angeles"), false,
                          [&](QProcess& process) {
                              QProcessEnvironment environment = process.processEnvironment();
                              environment.insert(QStringLiteral("HFILE_PATH"), file);
                              process.setProcessEnvironment(environment);
                          });
    };
    // In the stations' zone, where --station reads the moment too.
    const QStringList moment{"--json", "--date", "6/1/2026", "--time", "12:00", "--ampm", "PM"};
    // The next high and low water as moments, whatever zone they are written in.
    const auto nextTides = [](const CommandRun& run) {
        const QJsonObject tide = QJsonDocument::fromJson(run.out.toUtf8()).object();
        return QList<QDateTime>{
            QDateTime::fromString(tide.value("next_high").toString(), Qt::ISODate),
            QDateTime::fromString(tide.value("next_low").toString(), Qt::ISODate)};
    };
    const QList<QDateTime> expected = nextTides(
        imported ? withImport(
                       QStringList{"--harmonics", file, "--station", "Pier 22\u00BD, Testing Bay"} +
                       moment)
                 : run(QStringList{"--station", "Alameda, San Francisco Bay, California"} + moment,
                       QStringLiteral("America/Los_Angeles")));
    QVERIFY(expected[0].isValid() && expected[1].isValid());

    QFile settings(settingsPath());
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write(kSettings + stored);
    settings.close();
    const CommandRun print = withImport({"--print"});
    QCOMPARE(print.err, QString());
    QCOMPARE(print.out.section(u'\n', 0, 0), place);
    QCOMPARE(nextTides(withImport(moment)), expected);
    QCOMPARE(readSettings(), kSettings + stored);
}

// After the import, Debian's name of the replaced station still finds it everywhere.
void TestStations::debianNamesFindTheRecordThatReplacedThem()
{
    const QString file = m_config->filePath(QStringLiteral("imported.tcd"));
    TcdFixtureTexts texts;
    texts.agency = "NOS";
    texts.stationId = "9414290";
    QVERIFY(writeTcdFixture(file.toStdString(), texts));
    const auto withImport = [&](const QStringList& arguments) {
        return runCommand(QStringLiteral(EBBMARK_EXECUTABLE), arguments, m_config->path(),
                          m_runtime.path(), QStringLiteral("UTC"), false, [&](QProcess& process) {
                              QProcessEnvironment environment = process.processEnvironment();
                              environment.insert(QStringLiteral("HFILE_PATH"), file);
                              process.setProcessEnvironment(environment);
                          });
    };
    const CommandRun listed =
        withImport({"--stations", "san francisco, san francisco bay", "--json"});
    QCOMPARE(listed.status, 0);
    QJsonArray aliases;
    for (const QJsonValue& station : QJsonDocument::fromJson(listed.out.toUtf8()).array()) {
        if (station.toObject().value("name").toString() == u"Pier 22\u00BD, Testing Bay") {
            aliases = station.toObject().value("aliases").toArray();
        }
    }
    QCOMPARE(aliases, QJsonArray{kSanFrancisco});
    const CommandRun table = withImport({"--station", kSanFrancisco, "--table", "--date",
                                         "6/1/2026", "--time", "12:00", "--ampm", "PM"});
    QCOMPARE(table.status, 0);
    QVERIFY(table.out.startsWith("Pier 22\u00BD, Testing Bay;"));
    QCOMPARE(withImport({"--set-station", kSanFrancisco.toLower()}).status, 0);
    QCOMPARE(readSettings(), kSettings + "Station=" + kSanFrancisco.toUtf8() +
                                 "\nStationAgency=NOS\nStationId=9414290\n");
}

// The guiless variant creates a QCoreApplication, so the tests run without a display. The moc file
// has to be included after it because the Q_OBJECT class is defined in this source file and not in
// a header.
QTEST_GUILESS_MAIN(TestStations)
#include "tst_stations.moc"
