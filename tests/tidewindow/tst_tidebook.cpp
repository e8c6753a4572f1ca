#include "support/commandrun.h"
#include "tides/tcdfixture.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <cmath>
#include <memory>

namespace
{

const QString kBoston = QStringLiteral("Boston, Boston Harbor, Massachusetts");

QString collapsed(QString text)
{
    return text.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
}

// A high or low water as --table --json gives it, in the words the book prints.
struct JsonEvent {
    QDate day;
    QString entry; // "H 5:27 AM"
    double level = 0;
};

// Whether `text` gives the event with its height: JSON's millimetres, rounded again, may
// differ from the printed figure's in its last digit.
bool holds(const QString& text, const JsonEvent& event, const QString& unit = QString())
{
    const QRegularExpression entry(QRegularExpression::escape(event.entry) +
                                   QStringLiteral(" (-?\\d+\\.\\d\\d)") +
                                   QRegularExpression::escape(unit));
    for (auto match = entry.globalMatch(collapsed(text)); match.hasNext();) {
        if (std::abs(match.next().captured(1).toDouble() - event.level) <= 0.0051) {
            return true;
        }
    }
    return false;
}

} // namespace

// The tide book as scripts run it: --table --month and --pdf hold every high and low of
// --table --json for the month, in the station's zone.
class TestTideBook : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void monthGridHoldsEveryEvent_data();
    void monthGridHoldsEveryEvent();
    void pdfHoldsEveryEventAMonthAPage();
    void frenchStationGivesCoefficientsAndSprings();
    void paperOfTheLocale_data();
    void paperOfTheLocale();
    void refusedOutputPath_data();
    void refusedOutputPath();

private:
    CommandRun run(const QStringList& arguments, bool picture = false,
                   const std::function<void(QProcess&)>& prepare = {}) const
    {
        return runCommand(QStringLiteral(EBBMARK_EXECUTABLE), arguments, m_config->path(),
                          m_runtime.path(), QStringLiteral("Europe/Paris"), picture, prepare);
    }
    QString file(const QString& name) const { return m_config->filePath(name); }
    // The month's events from --table --json, from its first midnight in the station's zone.
    std::vector<JsonEvent> monthEvents(QDate first, const QString& station = kBoston) const;

    std::unique_ptr<QTemporaryDir> m_config;
    QTemporaryDir m_runtime;
};

void TestTideBook::init()
{
    m_config = std::make_unique<QTemporaryDir>();
}

std::vector<JsonEvent> TestTideBook::monthEvents(QDate first, const QString& station) const
{
    const CommandRun table = run({"--station", station, "--table", "--json", "--units", "metres",
                                  "--date", first.toString("M/d/yyyy"), "--time", "12:00", "--ampm",
                                  "AM", "--days", QString::number(first.daysInMonth() + 1)});
    if (table.status != 0) {
        qWarning("%s", qPrintable(table.err));
        return {};
    }
    std::vector<JsonEvent> events;
    const QJsonArray array = QJsonDocument::fromJson(table.out.toUtf8())["events"].toArray();
    for (const QJsonValue& value : array) {
        const QDateTime time = QDateTime::fromString(value["time"].toString(), Qt::ISODate);
        // The clock of the station's zone, as the time was written.
        const QDateTime local = time.toOffsetFromUtc(time.offsetFromUtc());
        if (local.date().month() != first.month()) {
            continue;
        }
        events.push_back(
            {local.date(),
             QStringLiteral("%1 %2").arg(value["type"].toString() == "high" ? "H" : "L",
                                         local.time().toString("h:mm AP")),
             value["level"].toDouble()});
    }
    return events;
}

void TestTideBook::monthGridHoldsEveryEvent_data()
{
    QTest::addColumn<QString>("station");
    QTest::addColumn<QString>("zone");
    QTest::addColumn<QDate>("month");
    QTest::addColumn<QString>("clockChange");
    QTest::addColumn<int>("highsADay"); // on most days
    QTest::newRow("summer time begins") << kBoston << "America/New_York" << QDate(2027, 3, 1)
                                        << "Sun 3-14: clocks go forward, EST to EDT" << 2;
    QTest::newRow("summer time ends") << kBoston << "America/New_York" << QDate(2027, 11, 1)
                                      << "Sun 11-7: clocks go back, EDT to EST" << 2;
    QTest::newRow("February of a leap year")
        << kBoston << "America/New_York" << QDate(2028, 2, 1) << QString() << 2;
    QTest::newRow("days with one high only")
        << "Pensacola, Florida"
        << "America/Chicago" << QDate(2027, 1, 1) << QString() << 1;
}

void TestTideBook::monthGridHoldsEveryEvent()
{
    QFETCH(QString, station);
    QFETCH(QString, zone);
    QFETCH(QDate, month);
    QFETCH(QString, clockChange);
    QFETCH(int, highsADay);
    const CommandRun grid = run({"--station", station, "--table", "--units", "metres", "--month",
                                 month.toString("yyyy-MM")});
    QCOMPARE(grid.status, 0);
    QCOMPARE(grid.err, QString());
    const QStringList lines = grid.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines[0], station);
    QCOMPARE(lines[1], QLocale::c().toString(month, "MMMM yyyy") + "; times in " + zone);
    QCOMPARE(lines.contains(clockChange), !clockChange.isEmpty());
    // A day's line begins with its name and number; a line that goes on has none.
    QMap<QDate, QString> days;
    QDate day;
    for (const QString& line : lines) {
        QVERIFY2(line.size() <= 80, qPrintable(line));
        const QDate named =
            QLocale::c().toDate(line.left(6) + month.toString(" MM yyyy"), "ddd dd MM yyyy");
        if (named.isValid()) {
            day = named;
        }
        if (day.isValid() && (named.isValid() || line.startsWith("      "))) {
            days[day] += line.mid(6);
        }
    }
    QCOMPARE(days.size(), month.daysInMonth());
    const std::vector<JsonEvent> events = monthEvents(month, station);
    QVERIFY(events.size() > std::size_t((2 * highsADay - 1) * month.daysInMonth()));
    qsizetype printed = 0;
    int daysOfThatMany = 0;
    for (const QString& text : std::as_const(days)) {
        printed += text.count(QRegularExpression("[HL] +\\d"));
        daysOfThatMany += text.count(QRegularExpression("H +\\d")) == highsADay ? 1 : 0;
    }
    QVERIFY(daysOfThatMany > month.daysInMonth() / 2);
    QCOMPARE(printed, qsizetype(events.size()));
    for (const JsonEvent& event : events) {
        QVERIFY2(holds(days[event.day], event),
                 qPrintable(event.day.toString() + ": " + event.entry + " in " + days[event.day]));
    }
}

void TestTideBook::pdfHoldsEveryEventAMonthAPage()
{
    const QString pdf = file("boston.pdf");
    const CommandRun book = run({"--station", kBoston, "--pdf", pdf, "--units", "metres", "--month",
                                 "2027-03", "--months", "2"},
                                true);
    QCOMPARE(book.status, 0);
    QCOMPARE(book.err, QString());
    QFile written(pdf);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    QVERIFY(bytes.startsWith("%PDF-"));
    QCOMPARE(QString::fromLatin1(bytes).count(QRegularExpression("/Type\\s*/Page\\b(?!s)")), 2);
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    if (pdftotext.isEmpty()) {
        QSKIP("pdftotext (poppler-utils, tools/bootstrap test) reads the text back");
    }
    for (const int page : {1, 2}) {
        QProcess text;
        text.start(pdftotext,
                   {"-layout", "-f", QString::number(page), "-l", QString::number(page), pdf, "-"});
        QVERIFY(text.waitForFinished());
        const QString shown = collapsed(QString::fromUtf8(text.readAllStandardOutput()));
        const QDate month(2027, 2 + page, 1);
        QVERIFY(shown.contains(kBoston));
        QVERIFY(shown.contains("times in America/New_York"));
        QVERIFY(shown.contains("heights in metres above Mean Lower Low Water"));
        QVERIFY(shown.contains("Public domain"));
        QVERIFY(shown.contains(QLocale::c().toString(month, "MMMM yyyy")));
        for (const JsonEvent& event : monthEvents(month)) {
            QVERIFY2(holds(shown, event, " m"), qPrintable(event.entry));
        }
    }
}

// The grid and the page give each high's coefficient and the spring and neap tides' days as
// --table --json does, at a station in France.
void TestTideBook::frenchStationGivesCoefficientsAndSprings()
{
    QTemporaryDir data;
    const QString harmonics = data.filePath("brest.tcd");
    TcdFixtureTexts texts;
    texts.name = "Brest, France";
    texts.zone = ":Europe/Paris";
    QVERIFY(writeTcdFixture(harmonics.toStdString(), texts));
    const auto brest = [&](QStringList arguments, bool picture = false) {
        return run(arguments << "--station"
                             << "Brest, France"
                             << "--units"
                             << "metres",
                   picture, [&](QProcess& process) {
                       QProcessEnvironment environment = process.processEnvironment();
                       environment.insert("HFILE_PATH", harmonics);
                       environment.insert("XDG_CACHE_HOME", data.filePath("cache"));
                       environment.insert("XDG_DATA_HOME", data.filePath("data"));
                       process.setProcessEnvironment(environment);
                   });
    };
    const CommandRun table = brest({"--table", "--json", "--date", "1/1/2027", "--time", "12:00",
                                    "--ampm", "AM", "--days", "31"});
    QCOMPARE(table.status, 0);
    const QJsonDocument json = QJsonDocument::fromJson(table.out.toUtf8());
    const auto local = [](const QJsonValue& value) {
        const QDateTime time = QDateTime::fromString(value["time"].toString(), Qt::ISODate);
        return time.toOffsetFromUtc(time.offsetFromUtc());
    };
    // A high's time, height and coefficient: "H 5:27 AM 6.41 c95" (" m" after the height on
    // the page).
    QStringList highs;
    for (const QJsonValue& value : json["events"].toArray()) {
        if (value["type"].toString() == "high" && local(value).date().month() == 1) {
            QVERIFY(value["coefficient"].isDouble());
            highs << QRegularExpression::escape("H " + local(value).time().toString("h:mm AP")) +
                         "( -?\\d+\\.\\d\\d)( m)? c" +
                         QString::number(value["coefficient"].toInt()) + "\\b";
        }
    }
    QVERIFY(highs.size() > 50);
    QMap<QDate, QString> periods;
    for (const QJsonValue& value : json["tides"].toArray()) {
        if (local(value).date().month() == 1) {
            periods[local(value).date()] = value["type"].toString() == "spring" ? "Spring" : "Neap";
        }
    }
    QVERIFY(periods.values().contains("Spring"));

    const CommandRun grid = brest({"--table", "--month", "2027-01"});
    QCOMPARE(grid.status, 0);
    QCOMPARE(grid.err, QString());
    const QStringList lines = grid.out.split(u'\n', Qt::SkipEmptyParts);
    QVERIFY(lines.contains("c: the French tide coefficient of the high water"));
    for (const QString& line : lines) {
        QVERIFY2(line.size() <= 80, qPrintable(line));
        // A low has no coefficient.
        QVERIFY2(!line.contains(QRegularExpression("L +\\S+ \\S+ +\\S+ +c\\d")), qPrintable(line));
    }
    for (const QString& high : std::as_const(highs)) {
        QVERIFY2(collapsed(grid.out).contains(QRegularExpression(high)), qPrintable(high));
    }
    for (auto day = periods.cbegin(); day != periods.cend(); ++day) {
        const QString name = QLocale::c().toString(day.key(), "ddd dd");
        const qsizetype at = grid.out.indexOf("\n" + name);
        const qsizetype end = grid.out.indexOf(QRegularExpression("\n\\S"), at + 1);
        QVERIFY2(grid.out.mid(at, end - at).contains(day.value()), qPrintable(name));
        QCOMPARE(grid.out.count(day.value()), periods.values().count(day.value()));
    }

    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    if (pdftotext.isEmpty()) {
        QSKIP("pdftotext (poppler-utils, tools/bootstrap test) reads the text back");
    }
    const QString pdf = file("brest.pdf");
    QCOMPARE(brest({"--pdf", pdf, "--month", "2027-01"}, true).status, 0);
    QProcess text;
    text.start(pdftotext, {"-layout", pdf, "-"});
    QVERIFY(text.waitForFinished());
    const QString shown = collapsed(QString::fromUtf8(text.readAllStandardOutput()));
    QVERIFY(shown.contains("c95: the French tide coefficient of the high water"));
    QVERIFY(shown.contains("Spring, Neap: the day a spring or neap tide peaks."));
    for (const QString& high : std::as_const(highs)) {
        QVERIFY2(shown.contains(QRegularExpression(high)), qPrintable(high));
    }
    for (const QString period : {"Spring", "Neap"}) {
        // Once in the legend besides each day's.
        QCOMPARE(shown.count(QRegularExpression("\\b" + period + "\\b")),
                 periods.values().count(period) + 1);
    }
}

void TestTideBook::paperOfTheLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("mediaBox");
    QTest::newRow("metric: A4") << "fr_FR.UTF-8"
                                << "/MediaBox [0 0 595.000000 842.000000]";
    QTest::newRow("US: Letter") << "en_US.UTF-8"
                                << "/MediaBox [0 0 612.000000 792.000000]";
}

void TestTideBook::paperOfTheLocale()
{
    QFETCH(QString, locale);
    QFETCH(QString, mediaBox);
    const QString pdf = file("paper.pdf");
    const CommandRun book =
        run({"--station", kBoston, "--pdf", pdf, "--month", "2027-01"}, true, [&](QProcess& p) {
            QProcessEnvironment environment = p.processEnvironment();
            environment.insert("LC_ALL", locale);
            p.setProcessEnvironment(environment);
        });
    QCOMPARE(book.status, 0);
    QFile written(pdf);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QVERIFY2(written.readAll().contains(mediaBox.toLatin1()), qPrintable(mediaBox));
}

void TestTideBook::refusedOutputPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("problem");
    QTest::newRow("a directory") << "."
                                 << "not a regular file but a directory";
    QTest::newRow("a device") << "/dev/null"
                              << "not a regular file";
    QTest::newRow("a pipe") << "pipe"
                            << "not a regular file";
}

void TestTideBook::refusedOutputPath()
{
    QFETCH(QString, path);
    QFETCH(QString, problem);
    QVERIFY(::mkfifo(qPrintable(file("pipe")), 0600) == 0);
    const CommandRun book = run({"--station", kBoston, "--pdf", path, "--month", "2027-01"}, true);
    QCOMPARE(book.status, 1);
    QVERIFY2(book.err.startsWith("ebbmark: cannot write " + path + ": "), qPrintable(book.err));
    QVERIFY2(book.err.contains(problem), qPrintable(book.err));
    // Nothing was made beside it.
    QCOMPARE(QDir(m_config->path())
                 .entryList(QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"pipe"});
}

QTEST_GUILESS_MAIN(TestTideBook)
#include "tst_tidebook.moc"
