#include "app/cli/commandline.h"
#include "platform/textcase.h"
#include "support/commandrun.h"
#include "support/unusablefile.h"
#include "support/zoneguard.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <ctime>
#include <functional>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace
{

// The text of IDS_ORDER_ERROR with a line end added: the two blanks before "must" and the break
// after "earlier " have to match it to the character.
const QString kOrderNotice = QStringLiteral("The high tide date & time that are set  must be "
                                            "earlier \nthan the present and predicted date & "
                                            "time.\n");
const QString kInvalidNotice = QStringLiteral("Invalid date or time.\n");
const QString kPlaceTooLong = QStringLiteral("Please enter no more than 23 characters.\n");

// A target whose tide is worked out by hand from the default reference, 12/12/92 12:21 PM.
const QStringList kTarget = {"--date", "1/1/95", "--time", "6:00", "--ampm", "PM"};

QStringList setHighTide(const QString& place, const QString& date, const QString& time,
                        const QString& amPm)
{
    return {"--set-high-tide", "--place", place, "--date", date, "--time", time, "--ampm", amPm};
}

// Takes the list by value, so the appending changes a copy and the caller's list stays as it was.
QStringList withTarget(QStringList arguments, const QString& date, const QString& time,
                       const QString& amPm)
{
    return arguments << "--date" << date << "--time" << time << "--ampm" << amPm;
}

// A file that cannot be opened reads as empty, so callers cannot tell the two apart from the
// result.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

using Run = CommandRun;

// As a fuzzer calls it: in this process, one call after another.
Run runInProcess(const QStringList& arguments)
{
    // "ebbmark" takes the place of the program name in front of the arguments. The streams buffer
    // what is written, so both are flushed before the strings are handed back; without that the
    // texts could come back short.
    Run result;
    QTextStream out(&result.out);
    QTextStream err(&result.err);
    result.status = RunCommandLine(QStringList{"ebbmark"} + arguments, out, err);
    out.flush();
    err.flush();
    return result;
}

// What the drawing handed to the command line was last asked for.
struct DrawingCall {
    QString path;
    QSize size;
    bool icon = false;
};
// At namespace scope, so that the drawing functions in picturesGoThroughTheDrawing can record into
// it without capturing anything.
DrawingCall lastDrawing;

} // namespace

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void refusals_data();
    void refusals();
    void printsTheWindowTexts_data();
    void printsTheWindowTexts();
    void jsonPredictionWithoutSettingsFile();
    void presentMomentShape();
    void setHighTideStoresTheFourKeys();
    void setHighTideTakesTheOtherForms();
    void setHighTideOnAFreshAccount();
    void failedStoreIsReported();
    void placeFromSettingsFileIsDrawnInCapitals();
    void renders_data();
    void renders();
    void renderFailureLeavesNoFile_data();
    void renderFailureLeavesNoFile();
    void renderFailureKeepsTheOldFile_data();
    void renderFailureKeepsTheOldFile();
    void unusableSettingsFile_data();
    void unusableSettingsFile();
    void unwritableStandardOutput_data();
    void unwritableStandardOutput();
    void versionAndHelp();
    void versionBlockInTheExecutable();
    void toolkitOptionsReachTheWindow_data();
    void toolkitOptionsReachTheWindow();
    void windowWithoutDisplay_data();
    void windowWithoutDisplay();
    void eachCallStartsAfresh();
    void picturesGoThroughTheDrawing();

    void upperCasePlace_data();
    void upperCasePlace();
    void oddLocalTimesAreNamed_data();
    void oddLocalTimesAreNamed();

private:
    // Runs the executable in the settings directory, which is also its working directory.
    // A picture must come out without any display.
    Run run(const QStringList& arguments, bool picture = false,
            const std::function<void(QProcess&)>& prepare = {}) const;
    QString settingsPath() const { return m_config->filePath(QStringLiteral("ebbmark.INI")); }
    void writeSettings(const QByteArray& content) const;
    QByteArray readSettings() const;

    // Replaced by init, which deletes the previous directory and what is in it, so no test sees
    // the settings or pictures of another.
    std::unique_ptr<QTemporaryDir> m_config;
    // Keeps the toolkit quiet about a missing runtime directory, so standard error holds
    // only the program's own messages.
    QTemporaryDir m_runtime;
};

void TestCommandLine::init()
{
    m_config = std::make_unique<QTemporaryDir>();
    QVERIFY(m_config->isValid());
}

// Fixes the zone to PST8PDT, which the expected texts rely on: a reference in December has to come
// out with the offset -08:00 wherever the test runs. The prepare hook can change the process
// before it starts, such as its environment, output or limits.
Run TestCommandLine::run(const QStringList& arguments, bool picture,
                         const std::function<void(QProcess&)>& prepare) const
{
    return runCommand(QStringLiteral(EBBMARK_EXECUTABLE), arguments, m_config->path(),
                      m_runtime.path(), QStringLiteral("PST8PDT"), picture, prepare);
}

// QVERIFY and QCOMPARE return from the function they stand in. A failure here is recorded, but the
// calling test goes on with its next line.
void TestCommandLine::writeSettings(const QByteArray& content) const
{
    QFile file(settingsPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
}

QByteArray TestCommandLine::readSettings() const
{
    QFile file(settingsPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TestCommandLine::refusals_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    // The whole of standard error, or for usage errors the option the message must name.
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("exact");

    const QString twentyFour(24, u'a');
    const QString render = QStringLiteral("--render");
    const QString picture = QStringLiteral("out.png");

    QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << "bogus" << false;
    QTest::newRow("missing value") << QStringList{"--print", "--date"} << 2 << "date" << false;
    QTest::newRow("value on a switch") << QStringList{"--print=yes"} << 2 << "print" << false;
    QTest::newRow("stray argument") << QStringList{"--print", "today"} << 2 << "today" << false;
    QTest::newRow("repeated option") << QStringList{"--json", "--json"} << 2 << "--json" << false;
    QTest::newRow("no mode") << kTarget << 2 << "--print" << false;
    QTest::newRow("two modes") << QStringList{"--print", render, picture} << 2 << "--render"
                               << false;
    QTest::newRow("calendar without a file name")
        << QStringList{"--ical", ""} << 2 << "--ical" << false;
    QTest::newRow("month not YEAR-MONTH")
        << QStringList{"--table", "--month", "2027-13"} << 2
        << "--month must be YEAR-MONTH such as 2027-01, not '2027-13'" << false;
    QTest::newRow("month of a day")
        << QStringList{"--table", "--month", "2027-01-05"} << 2 << "--month must be" << false;
    QTest::newRow("month before the clock's years")
        << QStringList{"--table", "--month", "1601-02"} << 2
        << "--month must lie in the years 1970 to 2059, not '1601-02'" << false;
    QTest::newRow("month after the clock's years")
        << QStringList{"--pdf", "b.pdf", "--month", "2060-01"} << 2 << "1970 to 2059" << false;
    QTest::newRow("thirteen months") << QStringList{"--pdf", "b.pdf", "--months", "13"} << 2
                                     << "--months must be a whole number from 1 to 12" << false;
    QTest::newRow("month as JSON")
        << QStringList{"--table", "--json", "--month", "2027-01"} << 2
        << "--month and --json cannot be used together: a month is printed as a grid of days"
        << false;
    QTest::newRow("month with level windows")
        << QStringList{"--table", "--month", "2027-01", "--below", "1"} << 2
        << "cannot be used together: a month is printed as a grid of days" << false;
    QTest::newRow("months with the moon")
        << QStringList{"--table", "--months", "2", "--moon"} << 2
        << "cannot be used together: a month is printed as a grid of days" << false;
    QTest::newRow("month of a calendar") << QStringList{"--ical", "t.ics", "--month", "2027-01"}
                                         << 2 << "--month goes only with --table or --pdf" << false;
    QTest::newRow("book without a file name") << QStringList{"--pdf", ""} << 2 << "--pdf" << false;
    QTest::newRow("date without time")
        << QStringList{"--print", "--date", "1/1/95"} << 2 << "--time" << false;
    QTest::newRow("am/pm alone") << QStringList{"--json", "--ampm", "PM"} << 2 << "--time" << false;
    QTest::newRow("typed PM, --ampm AM: both named")
        << withTarget({"--print"}, "1/1/95", "6:00 PM", "AM") << 2
        << "--time '6:00 PM' and --ampm AM disagree" << false;
    QTest::newRow("am/pm not AM or PM")
        << withTarget({"--print"}, "1/1/95", "6:00", "noon") << 2 << "--ampm" << false;
    QTest::newRow("place without set")
        << QStringList{"--print", "--place", "Harbour"} << 2 << "--place" << false;
    QTest::newRow("size without render")
        << QStringList{"--json", "--size", "10x10"} << 2 << "--size" << false;
    QTest::newRow("icon without render")
        << QStringList{"--print", "--icon"} << 2 << "--icon" << false;
    QTest::newRow("verbose without version")
        << QStringList{"--print", "--verbose"} << 2 << "--verbose" << false;
    QTest::newRow("companion named in full") << QStringList{"--print", "--verbose"} << 2
                                             << "ebbmark: --verbose goes only with --version\n"
                                             << true;
    QTest::newRow("toolkit option with a mode")
        << QStringList{"--print", "-reverse"} << 2 << "-reverse" << false;
    QTest::newRow("toolkit option with its value and a mode")
        << QStringList{"-style", "fusion", "--json"} << 2 << "-style" << false;
    QTest::newRow("toolkit option without its value")
        << QStringList{"-session"} << 2 << "session" << false;
    QTest::newRow("set without place")
        << QStringList{"--set-high-tide", "--date", "3/4/94", "--time", "5:07", "--ampm", "AM"} << 2
        << "--place" << false;
    QTest::newRow("set without date")
        << QStringList{"--set-high-tide", "--place", "Harbour", "--time", "5:07", "--ampm", "AM"}
        << 2 << "--date" << false;
    // The date would pass the check (trailing characters are ignored) and then leave a
    // half-written reference behind.
    // The notice is the one the dialog gives for such a text.
    QTest::newRow("line break in the date")
        << setHighTide("Harbour", "3/4/94\nAMPM=1", "5:07", "AM") << 2
        << "ebbmark: --date: Please enter a single line of text.\n"
        << true;
    QTest::newRow("line break in the place")
        << setHighTide("Harbour\n[Other]", "3/4/94", "5:07", "AM") << 2
        << "ebbmark: --place: Please enter a single line of text.\n"
        << true;
    QTest::newRow("carriage return in the time")
        << setHighTide("Harbour", "3/4/94", "5:07\r", "AM") << 2
        << "ebbmark: --time: Please enter a single line of text.\n"
        << true;

    // What the program echoes from its arguments can never drive the terminal.
    QTest::newRow("escape sequence in a stray argument")
        << QStringList{"--print", "\x1b[2J"} << 2 << "ebbmark: unexpected argument '\\x{1B}[2J'\n"
        << true;
    QTest::newRow("title sequence in --ampm")
        << withTarget({"--print"}, "1/1/95", "6:00", "\x1b]0;owned\x07") << 2
        << "ebbmark: --ampm must be AM or PM, not '\\x{1B}]0;owned\\x{7}'\n"
        << true;
    QTest::newRow("colour in --days") << QStringList{"--table", "--days", "\x1b[31m"} << 2
                                      << "ebbmark: --days must be a whole number from 1 to 366, "
                                         "not '\\x{1B}[31m'\n"
                                      << true;
    QTest::newRow("escape sequence in a file name")
        << QStringList{render, "no\x1b[2Jdir/out.png"} << 1
        << "ebbmark: cannot write no\\x{1B}[2Jdir/out.png: No such file or directory\n"
        << true;
    // Bytes that are not UTF-8 reach the program as replacement characters.
    QTest::newRow("place not UTF-8") << setHighTide("Caf\uFFFD", "3/4/94", "5:07", "AM") << 2
                                     << "ebbmark: --place: not valid UTF-8\n"
                                     << true;
    QTest::newRow("station not UTF-8") << QStringList{"--set-station", "Bost\uFFFDn"} << 2
                                       << "ebbmark: --set-station: not valid UTF-8\n"
                                       << true;

    for (const char* size : {"0x10", "10x0", "8193x10", "10x8193", "100", "+10x10", " 10x10",
                             "10x10x10", "10x", "x10", "99999999999x10", "-5x5", "10X10"}) {
        QTest::addRow("size %s", size)
            << QStringList{render, picture, "--size", size} << 2 << "--size" << false;
    }

    QTest::newRow("invalid prediction date")
        << withTarget({"--print"}, "2/30/95", "6:00", "PM") << 3 << kInvalidNotice << true;
    QTest::newRow("invalid prediction time")
        << withTarget({"--json"}, "1/1/95", "13:00", "PM") << 3 << kInvalidNotice << true;
    QTest::newRow("prediction before the reference")
        << withTarget({"--json"}, "1/1/92", "6:00", "PM") << 4 << kOrderNotice << true;
    QTest::newRow("prediction at the reference")
        << withTarget({"--print"}, "12/12/92", "12:21", "PM") << 4 << kOrderNotice << true;
    QTest::newRow("picture of an invalid target")
        << withTarget({render, picture}, "2/29/93", "6:00", "AM") << 3 << kInvalidNotice << true;
    QTest::newRow("picture before the reference")
        << withTarget({render, picture}, "1/1/90", "6:00", "AM") << 4 << kOrderNotice << true;

    QTest::newRow("set an invalid date")
        << setHighTide("Harbour", "2/29/93", "5:07", "AM") << 3 << kInvalidNotice << true;
    QTest::newRow("set a high tide in the future")
        << setHighTide("Harbour", "1/1/2059", "5:07", "AM") << 4 << kOrderNotice << true;
    QTest::newRow("place of 24 characters")
        << setHighTide(twentyFour, "3/4/94", "5:07", "AM") << 2 << kPlaceTooLong << true;
    QTest::newRow("place checked before the date")
        << setHighTide(twentyFour, "13/45/99", "5:07", "AM") << 2 << kPlaceTooLong << true;
    // 46 bytes of UTF-8, but 23 characters: the length passes, the date does not.
    QTest::newRow("23 accented characters")
        << setHighTide(QString(23, u'é'), "2/29/93", "5:07", "AM") << 3 << kInvalidNotice << true;
}

void TestCommandLine::refusals()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, message);
    QFETCH(bool, exact);

    // The comment line and the order of the keys are part of the check: the file has to come back
    // byte for byte. AMPM=1 means PM, so the reference is 12:21 PM.
    const QByteArray settings = "; mine\n[Ondavel]\nLocation=Deep Run\nDate=12/12/92\n"
                                "Time=12:21\nAMPM=1\n";
    writeSettings(settings);

    const Run result = run(arguments, arguments.contains("--render"));
    QCOMPARE(result.status, status);
    if (exact) {
        QCOMPARE(result.err, message);
    } else {
        QVERIFY2(result.err.contains(message), qPrintable(result.err));
    }
    // A refusal leaves standard output empty, the settings unchanged and no new file in the
    // working directory, such as out.png or a temporary file.
    QCOMPARE(result.out, QString());
    QCOMPARE(readSettings(), settings);
    QCOMPARE(QDir(m_config->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList{"ebbmark.INI"});
}

void TestCommandLine::printsTheWindowTexts_data()
{
    QTest::addColumn<QStringList>("target");
    QTest::addColumn<QString>("texts");

    QTest::newRow("falling, pm in lower case")
        << QStringList{"--date", "1/1/95", "--time", "6:00", "--ampm", "pm"}
        << "DEEP RUN\nHigh Tide: 4:56 AM\n1-1-1995\n6:00 PM\nLow Tide: 10:44 PM\nFalling\n";
    QTest::newRow("rising, just after midnight")
        << QStringList{"--date", "1/2/95", "--time", "12:00", "--ampm", "Am"}
        << "DEEP RUN\nHigh Tide: 4:56 AM\n1-2-1995\n12:00 AM\nLow Tide: 11:09 AM\nRising\n";
    const QString falling =
        "DEEP RUN\nHigh Tide: 4:56 AM\n1-1-1995\n6:00 PM\nLow Tide: 10:44 PM\nFalling\n";
    QTest::newRow("PM typed after the time, no --ampm")
        << QStringList{"--date", "1/1/95", "--time", "6:00 PM"} << falling;
    QTest::newRow("PM typed, --ampm agreeing")
        << QStringList{"--date", "1/1/95", "--time", "6:00pm", "--ampm", "PM"} << falling;
    QTest::newRow("ISO date, 24-hour time")
        << QStringList{"--date", "1995-01-01", "--time", "18:00"} << falling;
}

void TestCommandLine::printsTheWindowTexts()
{
    QFETCH(QStringList, target);
    QFETCH(QString, texts);

    const Run result = run(QStringList{"--print"} + target);
    QCOMPARE(result.err, QString());
    QCOMPARE(result.status, 0);
    QCOMPARE(result.out, texts);
}

void TestCommandLine::jsonPredictionWithoutSettingsFile()
{
    const Run result = run(QStringList{"--json"} + kTarget);
    QCOMPARE(result.err, QString());
    QCOMPARE(result.status, 0);

    QJsonParseError error{};
    const QJsonObject tide = QJsonDocument::fromJson(result.out.toUtf8(), &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(tide.value("place").toString(), QStringLiteral("DEEP RUN"));
    QCOMPARE(tide.value("mode").toString(), QStringLiteral("prediction"));
    QCOMPARE(tide.value("reference").toString(), QStringLiteral("1992-12-12T12:21:00-08:00"));
    QCOMPARE(tide.value("target").toString(), QStringLiteral("1995-01-01T18:00:00-08:00"));
    QCOMPARE(tide.value("next_high").toString(), QStringLiteral("1995-01-02T04:56:00-08:00"));
    QCOMPARE(tide.value("next_low").toString(), QStringLiteral("1995-01-01T22:44:00-08:00"));
    QCOMPARE(tide.value("rising").toBool(true), false);
    const QJsonObject waterline = tide.value("waterline").toObject();
    QCOMPARE(waterline.size(), 2);
    QCOMPARE(waterline.value("x").toInt(), 577);
    QCOMPARE(waterline.value("y").toInt(), 245);
    QCOMPARE(tide.value("level").toDouble(), 317.0 / 375.0);
    // Whole minutes from 6:00 PM: 10 h 56 min to the high, 4 h 43 min 30 s to the low.
    QCOMPARE(tide.value("minutes_to_next_high").toInt(-1), 656);
    QCOMPARE(tide.value("minutes_to_next_low").toInt(-1), 283);

    const QStringList keys = {"place",
                              "mode",
                              "reference",
                              "target",
                              "next_high",
                              "next_low",
                              "rising",
                              "waterline",
                              "level",
                              "minutes_to_next_high",
                              "minutes_to_next_low"};
    QCOMPARE(tide.size(), keys.size());
    qsizetype previous = -1;
    for (const QString& key : keys) {
        const qsizetype at = result.out.indexOf(u'"' + key + QStringLiteral("\":"));
        QVERIFY2(at > previous, qPrintable(key));
        previous = at;
    }
    QVERIFY(!QFile::exists(settingsPath()));
}

void TestCommandLine::presentMomentShape()
{
    const Run json = run({"--json"});
    QCOMPARE(json.status, 0);
    const QJsonObject tide = QJsonDocument::fromJson(json.out.toUtf8()).object();
    QCOMPARE(tide.value("mode").toString(), QStringLiteral("present"));
    const auto time = [&](const char* key) {
        return QDateTime::fromString(tide.value(key).toString(), Qt::ISODate);
    };
    const QDateTime target = time("target");
    QVERIFY(target.isValid());
    QVERIFY(qAbs(target.secsTo(QDateTime::currentDateTimeUtc())) < 120);
    QVERIFY(time("next_high") > target);
    QVERIFY(time("next_low") > target);
    // Half a period apart, 6 h 12 min 30 s, each to the nearest minute: the one on a half
    // minute goes up.
    const qint64 apart = qAbs(time("next_high").secsTo(time("next_low")));
    QVERIFY2(apart == 22350 - 30 || apart == 22350 + 30, qPrintable(QString::number(apart)));
    QCOMPARE(tide.value("rising").toBool(), time("next_high") < time("next_low"));
    const QJsonObject waterline = tide.value("waterline").toObject();
    QCOMPARE(waterline.value("x").toInt() + waterline.value("y").toInt(), 822);
    const double level = tide.value("level").toDouble(-1);
    QVERIFY(level >= 0 && level <= 1);

    const Run print = run({"--print"});
    QCOMPARE(print.status, 0);
    const QStringList lines = print.out.split(u'\n');
    QCOMPARE(lines.size(), 7);
    QCOMPARE(lines[0], QStringLiteral("DEEP RUN"));
    QVERIFY(lines[1].startsWith(QStringLiteral("High Tide: ")));
    QVERIFY(lines[4].startsWith(QStringLiteral("Low Tide: ")));
    QVERIFY(lines[5] == QStringLiteral("Rising") || lines[5] == QStringLiteral("Falling"));
    QCOMPARE(lines[6], QString());
}

void TestCommandLine::setHighTideStoresTheFourKeys()
{
    const Run set = run(setHighTide("Harbour", "3/4/94", "5:07", "AM"));
    QCOMPARE(set.err, QString());
    QCOMPARE(set.status, 0);
    QCOMPARE(set.out, QString());

    QList<QByteArray> lines = readSettings().split('\n');
    lines.removeAll(QByteArray());
    QCOMPARE(lines, (QList<QByteArray>{"[Ondavel]", "Location=Harbour", "Date=3/4/94", "Time=5:07",
                                       "AMPM=0"}));

    const Run json = run({"--json"});
    QCOMPARE(json.status, 0);
    const QJsonObject tide = QJsonDocument::fromJson(json.out.toUtf8()).object();
    QCOMPARE(tide.value("place").toString(), QStringLiteral("HARBOUR"));
    QCOMPARE(tide.value("reference").toString(), QStringLiteral("1994-03-04T05:07:00-08:00"));
}

// This century's two-digit year, an ISO date and a 24-hour time are stored in the form the
// dialogs use; with the 24-hour preference the texts follow it, the settings file does not.
void TestCommandLine::setHighTideTakesTheOtherForms()
{
    writeSettings("[Preferences]\nClock=24\n");
    const auto german = [](QProcess& process) {
        QProcessEnvironment environment = process.processEnvironment();
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("de_DE.UTF-8"));
        process.setProcessEnvironment(environment);
    };
    const Run set =
        run({"--set-high-tide", "--place", "Harbour", "--date", "2026-12-19", "--time", "17:05"},
            false, german);
    QCOMPARE(set.err, QString());
    QCOMPARE(set.status, 0);
    QCOMPARE(readSettings(), QByteArray("[Preferences]\nClock=24\n[Ondavel]\nLocation=Harbour\n"
                                        "Date=12/19/2026\nTime=5:05\nAMPM=1\n"));

    const Run print =
        run({"--print", "--date", "12/21/26", "--time", "5:05", "--ampm", "AM"}, false, german);
    QCOMPARE(print.err, QString());
    QCOMPARE(print.status, 0);
    QCOMPARE(print.out, QString("HARBOUR\nHigh Tide: 06:20\n21.12.2026\n05:05\n"
                                "Low Tide: 12:33\nRising\n"));
}

// A fresh account has no ~/.config yet: the first store makes it, for this user alone.
void TestCommandLine::setHighTideOnAFreshAccount()
{
    const QString home = m_config->filePath(QStringLiteral("home"));
    QVERIFY(QDir().mkdir(home));
    const Run set = run(setHighTide("Harbour", "3/4/94", "5:07", "AM"), false, [&](QProcess& p) {
        QProcessEnvironment environment = p.processEnvironment();
        environment.remove(QStringLiteral("XDG_CONFIG_HOME"));
        environment.insert(QStringLiteral("HOME"), home);
        p.setProcessEnvironment(environment);
    });
    QCOMPARE(set.err, QString());
    QCOMPARE(set.status, 0);
    const QString config = home + QStringLiteral("/.config");
    QVERIFY(readFile(config + QStringLiteral("/ebbmark.INI")).contains("Location=Harbour\n"));
    QCOMPARE(QFileInfo(config).permissions(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner | QFileDevice::ReadUser |
                                                  QFileDevice::WriteUser | QFileDevice::ExeUser);
}

void TestCommandLine::failedStoreIsReported()
{
    // A directory where the file belongs cannot be replaced, not even by root.
    QVERIFY(QDir().mkpath(settingsPath()));

    const Run set = run(setHighTide("Harbour", "3/4/94", "5:07", "AM"));
    QCOMPARE(set.status, 1);
    QVERIFY2(set.err.contains(settingsPath()), qPrintable(set.err));
    QCOMPARE(set.out, QString());
    QVERIFY(QFileInfo(settingsPath()).isDir());
}

void TestCommandLine::placeFromSettingsFileIsDrawnInCapitals()
{
    // Quotes, a backslash, a tab and a byte that is not UTF-8, as a hand-edited file may hold.
    writeSettings("[Ondavel]\nLocation=stra\xc3\x9f"
                  "e \"a\\b\"\tx \xff end\n");
    // The sharp s stays small, as its usual capital form would take two letters. The stray byte
    // becomes the replacement character, which keeps the JSON valid UTF-8.
    const QString drawn = QStringLiteral("STRAßE \"A\\B\"\tX \uFFFD END");

    const Run json = run({"--json"});
    QCOMPARE(json.status, 0);
    QJsonParseError error{};
    const QJsonObject tide = QJsonDocument::fromJson(json.out.toUtf8(), &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(tide.value("place").toString(), drawn);

    const Run print = run({"--print"});
    QCOMPARE(print.status, 0);
    QCOMPARE(print.out.section(u'\n', 0, 0), drawn);
}

// Without --size a picture measures 875 x 570, or 32 x 32 with --icon; --size overrides either.
void TestCommandLine::renders_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QSize>("size");

    const QStringList render{"--render", "tide.png"};
    QTest::newRow("window picture") << render << QSize(875, 570);
    QTest::newRow("minimised picture") << render + QStringList{"--icon"} << QSize(32, 32);
    QTest::newRow("given size") << render + QStringList{"--size", "100x50"} << QSize(100, 50);
    QTest::newRow("largest side") << render + QStringList{"--size", "8192x1"} << QSize(8192, 1);
    QTest::newRow("minimised at a given size")
        << render + QStringList{"--icon", "--size", "64x48"} << QSize(64, 48);
    QTest::newRow("for a target") << render + kTarget << QSize(875, 570);
    // The parser takes either as --render, so each must draw with fonts.
    QTest::newRow("one dash") << QStringList{"-render", "tide.png"} << QSize(875, 570);
    QTest::newRow("value joined") << QStringList{"--size=64x48", "--render=tide.png"}
                                  << QSize(64, 48);
}

void TestCommandLine::renders()
{
    QFETCH(QStringList, options);
    QFETCH(QSize, size);

    const Run result = run(options, true);
    QCOMPARE(result.err, QString());
    QCOMPARE(result.status, 0);
    QCOMPARE(result.out, QString());
    // An image that fails to load is null and has the size 0 x 0, so the comparison also catches a
    // missing file or one that is not PNG.
    const QImage image(m_config->filePath(QStringLiteral("tide.png")), "PNG");
    QCOMPARE(image.size(), size);
}

void TestCommandLine::renderFailureLeavesNoFile_data()
{
    QTest::addColumn<QString>("path");

    QTest::newRow("missing directory") << "missing/tide.png";
    QTest::newRow("a directory") << "pictures";
    QTest::newRow("empty name") << "";
}

void TestCommandLine::renderFailureLeavesNoFile()
{
    QFETCH(QString, path);

    QDir directory(m_config->path());
    QVERIFY(directory.mkdir(QStringLiteral("pictures")));
    const Run result = run({"--render", path}, true);
    QCOMPARE(result.status, 1);
    QVERIFY(result.err.startsWith(QStringLiteral("ebbmark: ")));
    QCOMPARE(directory.entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"pictures"});
    // A temporary file could also have been left inside the directory named as the target.
    QCOMPARE(QDir(directory.filePath(QStringLiteral("pictures"))).isEmpty(), true);
}

void TestCommandLine::renderFailureKeepsTheOldFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("cause");
    QTest::newRow("full disk") << "full disk"
                               << "File too large";
    QTest::newRow("device node") << "device"
                                 << "not a regular file but a character device";
    QTest::newRow("symbolic link to a device") << "link to a device"
                                               << "not a regular file but a character device";
    QTest::newRow("named pipe") << "fifo"
                                << "not a regular file but a named pipe";
    // As the settings file: the mark holds even for the administrator.
    QTest::newRow("marked read-only") << "read-only"
                                      << "marked read-only";
}

// Puts something at tide.png that a picture must not replace, tries to render over it and checks
// that the file, its kind and the directory listing are the same afterwards.
void TestCommandLine::renderFailureKeepsTheOldFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, cause);
    const bool root = ::geteuid() == 0;
    const QString path = m_config->filePath(QStringLiteral("tide.png"));
    const QByteArray name = QFile::encodeName(path);
    // The null device, made where a failed refusal could do no harm.
    const QByteArray device = QFile::encodeName(m_config->filePath(QStringLiteral("null")));
    std::function<void(QProcess&)> prepare;
    if (kind == u"full disk") {
        QCOMPARE(run({"--render", "tide.png", "--icon"}, true).status, 0);
        // Room for the small picture, not for the large one.
        prepare = [](QProcess& process) {
            // The modifier runs in the child between fork and exec, so the limit holds for the
            // program and not for the test. 16 << 10 is 16384 bytes; a write beyond it raises
            // SIGXFSZ and, with that signal ignored, fails as "File too large".
            process.setChildProcessModifier([] {
                const rlimit limit{16 << 10, 16 << 10};
                ::setrlimit(RLIMIT_FSIZE, &limit);
            });
        };
    } else if (kind == u"read-only") {
        QCOMPARE(run({"--render", "tide.png", "--icon"}, true).status, 0);
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                                QFileDevice::ReadOther));
    } else if (kind == u"fifo") {
        QVERIFY(MakeUnusableFile(path, kind));
    } else if (!root) {
        QSKIP("only root can make a device node");
    } else {
        // Device 1, 3 is the null device on Linux. For kind "device" the node is tide.png itself;
        // for "link to a device" the node is the file null and tide.png a link to it.
        QCOMPARE(::mknod(kind == u"device" ? name.constData() : device.constData(), S_IFCHR | 0666,
                         makedev(1, 3)),
                 0);
        if (kind != u"device") {
            QCOMPARE(::symlink(device.constData(), name.constData()), 0);
        }
    }
    const QFileInfo before(path);
    // Read only from a regular file: opening a named pipe for reading would wait for a writer, and
    // a device has no contents to keep.
    const QByteArray contents = before.isFile() ? readFile(path) : QByteArray();
    // QDir::System is needed for pipes and device nodes to be listed at all.
    const QStringList entries =
        QDir(m_config->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System);

    const Run result = run({"--render", "tide.png", "--size", "1750x1140"}, true, prepare);
    QCOMPARE(result.status, 1);
    QCOMPARE(result.err, QStringLiteral("ebbmark: cannot write tide.png: %1\n").arg(cause));
    const QFileInfo after(path);
    QCOMPARE(after.isSymLink(), before.isSymLink());
    QCOMPARE(after.isFile(), before.isFile());
    if (after.isFile()) {
        QCOMPARE(readFile(path), contents);
    }
    struct stat node {
    };
    // The node called null exists in the link row alone. There it must still be a character
    // device, so the link's target was not replaced either.
    if (::stat(device.constData(), &node) == 0) {
        QVERIFY(S_ISCHR(node.st_mode));
    }
    QCOMPARE(
        QDir(m_config->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System),
        entries);
}

void TestCommandLine::unusableSettingsFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("cause");
    QTest::newRow("named pipe") << "fifo"
                                << "not a regular file but a named pipe";
    QTest::newRow("device behind a symbolic link") << "device"
                                                   << "not a regular file but a character device";
    // A sparse file has the size without the blocks, so the row needs no 16 GiB of disk; the
    // program has to refuse it by its size.
    QTest::newRow("sparse file of 16 GiB") << "sparse"
                                           << "larger than 1 MiB";
    QTest::newRow("UTF-16") << "utf16"
                            << "written in UTF-16 (it starts with a UTF-16 byte order mark)";
}

void TestCommandLine::unusableSettingsFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, cause);
    if (kind == u"utf16") {
        // The explicit length is needed because the text holds NUL bytes: 2 for the byte order
        // mark and 2 for each of the 4 characters make 10.
        writeSettings(QByteArray("\xFF\xFE[\0O\0]\0\n\0", 10));
    } else {
        QVERIFY(MakeUnusableFile(settingsPath(), kind));
    }
    const QFileInfo before(settingsPath());

    // The defaults, as the window shows them, and the reason the file was not used.
    const Run print = run({"--print"});
    // Reading is forgiving: the prediction goes ahead with the built-in reference and status 0,
    // and the reason goes to standard error.
    QCOMPARE(print.status, 0);
    QCOMPARE(print.out.section(u'\n', 0, 0), QStringLiteral("DEEP RUN"));
    QCOMPARE(print.err, QStringLiteral("ebbmark: cannot read the settings file %1: %2; the "
                                       "default reference is used\n")
                            .arg(settingsPath(), cause));
    const Run json = run({"--json"});
    QCOMPARE(json.status, 0);
    QCOMPARE(QJsonDocument::fromJson(json.out.toUtf8()).object().value("place").toString(),
             QStringLiteral("DEEP RUN"));
    QCOMPARE(json.err, print.err);

    // Writing is strict: the same file makes --set-high-tide fail with status 1, since storing
    // would otherwise replace what is there.
    const Run set = run(setHighTide("Harbour", "3/4/94", "5:07", "AM"));
    QCOMPARE(set.status, 1);
    QCOMPARE(set.err, QStringLiteral("ebbmark: cannot write the settings file %1: %2\n")
                          .arg(settingsPath(), cause));
    const QFileInfo after(settingsPath());
    QCOMPARE(after.isSymLink(), before.isSymLink());
    QCOMPARE(after.isFile(), before.isFile());
    QCOMPARE(after.size(), before.size());
    QCOMPARE(
        QDir(m_config->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System),
        QStringList{"ebbmark.INI"});
}

// Crosses four modes that write to standard output with two ways of breaking it; the row name is
// put together from both, such as "json, closed".
void TestCommandLine::unwritableStandardOutput_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("closed"); // else /dev/full
    QTest::addColumn<QString>("cause");
    const std::pair<const char*, QStringList> modes[] = {
        {"print", {"--print"}},
        {"json", {"--json"}},
        {"help", {"--help"}},
        {"version", {"--version"}},
    };
    for (const auto& [mode, arguments] : modes) {
        QTest::addRow("%s, closed", mode) << arguments << true << "Bad file descriptor";
        QTest::addRow("%s, /dev/full", mode) << arguments << false << "No space left on device";
    }
}

void TestCommandLine::unwritableStandardOutput()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, closed);
    QFETCH(QString, cause);
    // A closed descriptor gives "Bad file descriptor". /dev/full can be opened, but writes to it
    // fail with "No space left on device", which may show up first when buffered output is
    // flushed.
    const Run result = run(arguments, false, [closed](QProcess& process) {
        if (closed) {
            // Closed in the child before exec, so the program starts without descriptor 1 and the
            // next file it opens could get that number.
            process.setChildProcessModifier([] { ::close(STDOUT_FILENO); });
        } else {
            process.setStandardOutputFile(QStringLiteral("/dev/full"));
        }
    });
    QCOMPARE(result.status, 1);
    QCOMPARE(result.err,
             QStringLiteral("ebbmark: cannot write to standard output: %1\n").arg(cause));
    // Nothing the program opened took the closed output's place.
    QCOMPARE(QDir(m_config->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList());
}

void TestCommandLine::versionAndHelp()
{
    for (const char* option : {"--version", "-v"}) {
        const Run version = run({option});
        QCOMPARE(version.status, 0);
        QCOMPARE(version.out, QStringLiteral("ebbmark " EBBMARK_VERSION "\n"));
    }

    const Run help = run({"--help"});
    QCOMPARE(help.status, 0);
    for (const char* option :
         {"--print", "--json", "--render", "--size", "--icon", "--set-high-tide", "--place",
          "--date", "--time", "--ampm", "-h", "-v"}) {
        QVERIFY2(help.out.contains(QString::fromLatin1(option)), option);
    }
    QCOMPARE(run({"-h"}).out, help.out);
    // The toolkit's options are not the command line's.
    QVERIFY2(!help.out.contains(QStringLiteral("-session")), qPrintable(help.out));
}

void TestCommandLine::versionBlockInTheExecutable()
{
    const Run verbose = run({"--version", "--verbose"});
    QCOMPARE(verbose.status, 0);
    const QString head = QStringLiteral("ebbmark " EBBMARK_VERSION "\n");
    QVERIFY(verbose.out.startsWith(head));
    const QString block = verbose.out.mid(head.size());
    for (const char* line :
         {"FileVersion: 1.0.0.1\n", "FileOS: 0x00010001\n", "Translation: 0x0409 0x04E4\n",
          "FileDescription=EBBMARK MFC Application\n", "OriginalFilename=EBBMARK.EXE\n",
          "ProductVersion=1.0.001\n"}) {
        QVERIFY2(block.contains(QString::fromLatin1(line)), line);
    }

    // The very text, whole, in the file that tools look into.
    QFile executable(QStringLiteral(EBBMARK_EXECUTABLE));
    QVERIFY(executable.open(QIODevice::ReadOnly));
    // The NUL is included to show that the text in the file ends exactly where the printed one
    // does.
    QVERIFY(executable.readAll().contains(block.toUtf8() + '\0'));
    const QString readelf = QStandardPaths::findExecutable(QStringLiteral("readelf"));
    if (readelf.isEmpty()) {
        QSKIP("no readelf to look at the section");
    }
    QProcess dump;
    dump.start(readelf, {"-p", ".ebbmark.version", QStringLiteral(EBBMARK_EXECUTABLE)});
    QVERIFY(dump.waitForFinished(30000));
    QVERIFY2(dump.readAllStandardOutput().contains("FileDescription=EBBMARK MFC Application"),
             "readelf finds no version section");
}

void TestCommandLine::toolkitOptionsReachTheWindow_data()
{
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("session manager's restart") << QStringList{"-session", "1a2b3c"};
    QTest::newRow("style attached") << QStringList{"-style=fusion"};
    QTest::newRow("right to left") << QStringList{"-reverse"};
    QTest::newRow("two dashes") << QStringList{"--qwindowtitle", "Tide"};
}

void TestCommandLine::toolkitOptionsReachTheWindow()
{
    QFETCH(QStringList, arguments);

    // The window program hands the arguments to the toolkit, which then cannot start on a
    // platform that does not exist; the headless command line would have refused them.
    const Run result = run(arguments << "-platform"
                                     << "no-such-platform");
    // Qt aborts when it cannot load the requested platform, so a crash is the expected end here:
    // it shows that the arguments got as far as the toolkit. The prefix "ebbmark: " would mark a
    // message of the program's own.
    QVERIFY2(result.crashed, qPrintable(result.err));
    QVERIFY2(result.err.contains(QStringLiteral("\"no-such-platform\"")), qPrintable(result.err));
    QVERIFY2(!result.err.contains(QStringLiteral("ebbmark: ")), qPrintable(result.err));
}

void TestCommandLine::windowWithoutDisplay_data()
{
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("no arguments") << QStringList{};
    QTest::newRow("session manager's restart") << QStringList{"-session", "abc"};
}

void TestCommandLine::windowWithoutDisplay()
{
    QFETCH(QStringList, arguments);

    // Run as for a picture: no display and no platform in the environment.
    const Run result = run(arguments, true);
    // The program has to notice the missing display itself and exit in order; had it gone on to
    // start the toolkit, the run would end in an abort.
    QVERIFY2(!result.crashed, qPrintable(result.err));
    QCOMPARE(result.status, 1);
    QCOMPARE(result.err, QStringLiteral("ebbmark: cannot open a window: no display (DISPLAY or "
                                        "WAYLAND_DISPLAY); the command line works without one, "
                                        "see --help\n"));
    QVERIFY(result.out.isEmpty());
}

void TestCommandLine::eachCallStartsAfresh()
{
    // These calls share the test's process, so the zone and the settings directory are set for
    // that process and not by run.
    const ZoneGuard zone("PST8PDT");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config->path()));
    // This program's own settings file, named after its executable.
    const QString settings = m_config->filePath(
        QFileInfo(QCoreApplication::applicationFilePath()).fileName() + QStringLiteral(".INI"));

    // The first prediction is the yardstick. Two refused calls follow, one with a target and one
    // with a reference, and the same prediction afterwards has to give the same text.
    const Run prediction = runInProcess(QStringList{"--print"} + kTarget);
    QCOMPARE(prediction.status, 0);
    QCOMPARE(runInProcess(withTarget({"--json"}, "1/1/92", "6:00", "PM")).status, 4);
    QCOMPARE(runInProcess(setHighTide("Harbour", "1/1/2059", "5:07", "AM")).status, 4);
    QCOMPARE(runInProcess(QStringList{"--print"} + kTarget).out, prediction.out);

    const Run present = runInProcess({"--json"});
    QCOMPARE(present.status, 0);
    QJsonObject tide = QJsonDocument::fromJson(present.out.toUtf8()).object();
    QCOMPARE(tide.value("mode").toString(), QStringLiteral("present"));
    QCOMPARE(tide.value("place").toString(), QStringLiteral("DEEP RUN"));
    QCOMPARE(tide.value("reference").toString(), QStringLiteral("1992-12-12T12:21:00-08:00"));
    QVERIFY(!QFile::exists(settings));

    // A stored reference that start-up refuses leaves the clock at the epoch, whatever the
    // call before had loaded.
    QFile file(settings);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Ondavel]\nDate=13/1/93\n");
    // Closing writes out what QFile has buffered; the next call reads the file within the same
    // process.
    file.close();
    tide = QJsonDocument::fromJson(runInProcess({"--json"}).out.toUtf8()).object();
    // There is no month 13. The epoch, 1970-01-01 00:00 UTC, is 16:00 on the day before at the
    // offset -08:00.
    QCOMPARE(tide.value("reference").toString(), QStringLiteral("1969-12-31T16:00:00-08:00"));

    qunsetenv("XDG_CONFIG_HOME");
}

void TestCommandLine::picturesGoThroughTheDrawing()
{
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config->path()));
    const QString path = m_config->filePath(QStringLiteral("tide.png"));
    QString outText;
    QString errText;
    QTextStream out(&outText);
    QTextStream err(&errText);

    // Without a drawing a picture is refused, and nothing is written.
    QCOMPARE(RunCommandLine({"ebbmark", "--render", path}, out, err), 1);
    err.flush();
    QVERIFY2(errText.contains(QStringLiteral("no picture library")), qPrintable(errText));
    QVERIFY(!QFile::exists(path));

    const PictureDrawing drawing{
        [](const CTideClock&, const QString& to, QSize size, bool icon) {
            lastDrawing = {to, size, icon};
            return QString();
        },
        [](const QString& to, QSize size, const TideChart&, const QString&) {
            lastDrawing = {to, size, false};
            return QString();
        },
        [](const QString& to, const TideBook&) {
            lastDrawing = {to, QSize(), false};
            return QString();
        }};
    QCOMPARE(RunCommandLine({"ebbmark", "--render", path}, out, err, &drawing), 0);
    QCOMPARE(lastDrawing.path, path);
    QCOMPARE(lastDrawing.size, QSize(875, 570));
    QVERIFY(!lastDrawing.icon);
    QCOMPARE(RunCommandLine({"ebbmark", "--render", path, "--icon"}, out, err, &drawing), 0);
    QCOMPARE(lastDrawing.size, QSize(32, 32));
    QVERIFY(lastDrawing.icon);
    QCOMPARE(RunCommandLine({"ebbmark", "--plot", path}, out, err, &drawing), 0);
    QCOMPARE(lastDrawing.size, QSize(1000, 400));
    out.flush();
    QCOMPARE(outText, QString());

    qunsetenv("XDG_CONFIG_HOME");
}

// Pairs of UTF-8 bytes in and out. Some literals are cut in two where a hex escape is followed by
// a letter from a to f, such as "\x9f" and "e", because the compiler would take the letter for a
// further digit.
void TestCommandLine::upperCasePlace_data()
{
    QTest::addColumn<QByteArray>("place");
    QTest::addColumn<QByteArray>("drawn");

    QTest::newRow("letters and a blank") << QByteArray("Deep Run") << QByteArray("DEEP RUN");
    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("umlaut") << QByteArray("m\xc3\xbcndung") << QByteArray("M\xc3\x9cNDUNG");
    // One character for one: the letters with no capital of their own stay as they are.
    QTest::newRow("sharp s keeps its length") << QByteArray("stra\xc3\x9f"
                                                            "e")
                                              << QByteArray("STRA\xc3\x9f"
                                                            "E");
    // The capital of this ligature would be the two letters FI, so it stays and only the letters
    // behind it change.
    QTest::newRow("ligature") << QByteArray("\xef\xac\x81ord") << QByteArray("\xef\xac\x81ORD");
    QTest::newRow("final sigma") << QByteArray("\xcf\x82") << QByteArray("\xce\xa3");
    QTest::newRow("titlecase digraph") << QByteArray("\xc7\x85") << QByteArray("\xc7\x84");
    // Two bytes become one: the length in bytes may change even though the number of characters
    // does not.
    QTest::newRow("dotless i, shorter in bytes") << QByteArray("\xc4\xb1") << QByteArray("I");
    // U+10428 becomes U+10400; in UTF-16 both take a surrogate pair, so code working on single
    // 16-bit units would miss it.
    QTest::newRow("beyond 16 bits")
        << QByteArray("\xf0\x90\x90\xa8") << QByteArray("\xf0\x90\x90\x80");
    // From here to the row above U+10FFFF the input is not valid UTF-8. Such bytes pass through
    // unchanged, and a letter next to them still becomes a capital.
    QTest::newRow("stray byte") << QByteArray("a\xff"
                                              "b")
                                << QByteArray("A\xff"
                                              "B");
    QTest::newRow("cut-off sequence") << QByteArray("a\xc3") << QByteArray("A\xc3");
    QTest::newRow("overlong form") << QByteArray("\xc0\xaf"
                                                 "x")
                                   << QByteArray("\xc0\xaf"
                                                 "X");
    QTest::newRow("encoded surrogate") << QByteArray("\xed\xa0\x80"
                                                     "a")
                                       << QByteArray("\xed\xa0\x80"
                                                     "A");
    QTest::newRow("above U+10FFFF") << QByteArray("\xf4\x90\x80\x80"
                                                  "z")
                                    << QByteArray("\xf4\x90\x80\x80"
                                                  "Z");
    QTest::newRow("NUL inside") << QByteArray("a\0b", 3) << QByteArray("A\0B", 3);
}

void TestCommandLine::upperCasePlace()
{
    QFETCH(QByteArray, place);
    QFETCH(QByteArray, drawn);

    // The view and the array are built with explicit sizes; with plain C strings the row with a
    // NUL inside would be compared up to the NUL.
    const std::string result = UpperCasePlace(std::string_view(place.constData(), place.size()));
    QCOMPARE(QByteArray(result.data(), static_cast<qsizetype>(result.size())), drawn);
}

// A skipped time is moved on by one hour into daylight time, 2:30 to 3:30; of a repeated time the
// second pass, in standard time, is used. The notices have to say which moment was taken.
void TestCommandLine::oddLocalTimesAreNamed_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    // In 2026 the clocks go forward on 8 March and back on 1 November.
    QTest::newRow("high tide in the skipped hour")
        << setHighTide("Cove", "3/8/2026", "2:30", "AM")
        << "ebbmark: 2:30 AM on 3/8/2026 is skipped as the clocks are put forward; the moment "
           "used is 3:30 AM PDT\n";
    QTest::newRow("high tide in the repeated hour")
        << setHighTide("Cove", "11/1/2026", "1:30", "AM")
        << "ebbmark: 1:30 AM on 11/1/2026 comes twice as the clocks are put back; the moment "
           "used is 1:30 AM PST\n";
    QTest::newRow("prediction in the skipped hour")
        << withTarget({"--json"}, "3/8/2026", "2:59", "AM")
        << "ebbmark: 2:59 AM on 3/8/2026 is skipped as the clocks are put forward; the moment "
           "used is 3:59 AM PDT\n";
    // Later on the same day as the repeated hour, but outside it, so nothing may be said.
    QTest::newRow("an ordinary hour") << setHighTide("Cove", "11/1/2026", "3:30", "AM") << "";
}

void TestCommandLine::oddLocalTimesAreNamed()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    writeSettings("[Ondavel]\nLocation=Deep Run\nDate=12/12/92\nTime=12:21\nAMPM=1\n");
    const Run result = run(arguments);
    // The notice informs and does not refuse: the call succeeds with status 0 and the message is
    // the whole of standard error.
    QCOMPARE(result.status, 0);
    QCOMPARE(result.err, message);
}

// A main without a GUI application, so the tests run without a display; the QCoreApplication it
// creates is needed by eachCallStartsAfresh for the path of the executable.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
