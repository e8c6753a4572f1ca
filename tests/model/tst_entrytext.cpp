/*
 * Runs table-driven checks of how typed date and time texts become a moment, and how a moment
 * becomes text. A reading goes through StoredEntryOf for a dialog or ReadCommandLineEntry for the
 * command line, then through CTideClock::SetTimes, so the final moment is compared and not the
 * stored texts in between. A second test adds the way back through ShownEntryOf. The third sets
 * the clock format shared by the whole program, which cleanup puts back after each row.
 */
#include "modeltest.h"

#include "model/tideclock.h"
#include "model/tideformat.h"

#include <QTest>

#include <optional>

using namespace modeltest;

namespace
{

// Who reads the entry: a dialog in one clock format, or the command line.
enum class Reader { Dialog12, Dialog24DayMonth, Dialog24YearFirst, CommandLine };

// The default ClockFormat is the 12-hour clock with the month first; cleanup relies on the same
// default when it passes an empty initializer.
const ClockFormat kTwelveHour{};
// In this format FormatDate pads day and month even when padding is not asked for: formats()
// expects 07.03.1993 both times.
const ClockFormat kDayMonth{true, DateOrder::DayMonthYear, '.', true};
const ClockFormat kYearFirst{true, DateOrder::YearMonthDay, '-', true};

const ClockFormat& formatOf(Reader reader)
{
    // The default branch covers Dialog12. CommandLine would land there too, but readings() sends
    // that reader through ReadCommandLineEntry and never asks for its format.
    switch (reader) {
    case Reader::Dialog24DayMonth:
        return kDayMonth;
    case Reader::Dialog24YearFirst:
        return kYearFirst;
    default:
        return kTwelveHour;
    }
}

// The moment SetTimes makes of a stored entry, as a prediction; empty when it refuses it.
QString momentOf(const EntryTexts& stored)
{
    // A new clock for each call, so its reference is still the initial 0 and the order rule
    // refuses only targets at or before the epoch. 1970-01-01 06:00 UTC is 21600 seconds and
    // passes.
    CTideClock clock;
    clock.m_strPredictDate = stored.date;
    clock.m_strPredictTime = stored.time;
    clock.m_nPredictAmPm = stored.amPm;
    clock.m_bUseNow = FALSE;
    // The null string of a refused entry compares equal to the empty result text of a table row,
    // as QString treats null and empty as equal.
    return clock.SetTimes(TRUE) ? localText(clock.m_timeTarget) : QString();
}

} // namespace

// Lets Reader travel through the test tables and QFETCH. The macro specializes a Qt template, so
// it has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Reader)

class TestEntryText : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void readings_data();
    void readings();
    void shownEntryReadsBack_data();
    void shownEntryReadsBack();
    void formats_data();
    void formats();

private:
    // A member and not a local, so that the zone holds for all test functions; the expected texts
    // are local times.
    const ZoneGuard m_zone{"UTC"};
};

// Qt Test calls this after each row, also when a failed QCOMPARE has left the test early, so a
// format set by formats() cannot leak into the next row.
void TestEntryText::cleanup()
{
    SetClockFormat({});
}

void TestEntryText::readings_data()
{
    QTest::addColumn<Reader>("reader");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("time");
    // A dialog's AM (0) or PM (1) button; the command line's --ampm: 0 AM, 1 PM, -1 none,
    // 2 a text that is neither.
    QTest::addColumn<int>("half");
    // The moment, empty for an entry SetTimes refuses, or the command line's problem.
    QTest::addColumn<QString>("result");

    const auto dialog = Reader::Dialog12;
    const auto cli = Reader::CommandLine;
    // Plain C strings keep the table compact; the loop below turns them into the QString columns.
    struct Row {
        const char* name;
        Reader reader;
        const char* date;
        const char* time;
        int half;
        const char* result;
    };
    // Two-digit years 00 to 59 mean 2000 to 2059 and 60 to 99 mean 1960 to 1999, so 60 and 69 fall
    // before 1970 and are refused. In a dialog a typed mark beats the button: 7:30 PM with button
    // 0 gives 19:30. A text that is not a mark leaves the button in charge: 7:30 pmx with button 1
    // gives 19:30, 7:30 x pm with button 0 gives 07:30. On the command line a mark that disagrees
    // with --ampm is a contradiction instead.
    static const Row rows[] = {
        {"year 00", dialog, "1/1/00", "6:00", 0, "2000-01-01 06:00"},
        {"year 26, this year", dialog, "12/20/26", "6:00", 1, "2026-12-20 18:00"},
        {"year 59", dialog, "12/31/59", "11:59", 1, "2059-12-31 23:59"},
        {"year 60", dialog, "1/1/60", "6:00", 0, ""},
        {"year 69", dialog, "1/1/69", "6:00", 0, ""},
        {"year 70", dialog, "1/1/70", "6:00", 0, "1970-01-01 06:00"},
        {"year 99", dialog, "12/12/99", "6:00", 0, "1999-12-12 06:00"},
        {"year 26 on the command line", cli, "12/20/26", "6:00", 1, "2026-12-20 18:00"},
        {"PM typed, AM button", dialog, "1/2/93", "7:30 PM", 0, "1993-01-02 19:30"},
        {"pm typed at once", dialog, "1/2/93", "7:30pm", 0, "1993-01-02 19:30"},
        {"p.m. typed", dialog, "1/2/93", "7:30 p.m.", 0, "1993-01-02 19:30"},
        {"P.M in capitals, no last stop", dialog, "1/2/93", "7:30 P.M", 0, "1993-01-02 19:30"},
        {"AM typed, PM button", dialog, "1/2/93", "7:30 am", 1, "1993-01-02 07:30"},
        {"12 AM typed is midnight", dialog, "1/2/93", "12:10 AM ", 1, "1993-01-02 00:10"},
        {"other text still ignored", dialog, "1/2/93", "7:30 pmx", 1, "1993-01-02 19:30"},
        {"text before pm ignored too", dialog, "1/2/93", "7:30 x pm", 0, "1993-01-02 07:30"},
        {"pm without a colon", dialog, "1/2/93", "730 pm", 1, ""},
        {"24-hour day first", Reader::Dialog24DayMonth, "20.12.2026", "17:05", 0,
         "2026-12-20 17:05"},
        {"24-hour midnight", Reader::Dialog24DayMonth, "20.12.2026", "0:30", 1, "2026-12-20 00:30"},
        {"24-hour noon", Reader::Dialog24DayMonth, "20.12.2026", "12:00", 0, "2026-12-20 12:00"},
        {"24-hour with slashes", Reader::Dialog24DayMonth, "20/12/26", "23:59", 0,
         "2026-12-20 23:59"},
        {"24-hour hour 24", Reader::Dialog24DayMonth, "20.12.2026", "24:00", 0, ""},
        {"24-hour day 31 of November", Reader::Dialog24DayMonth, "31.11.2026", "6:00", 0, ""},
        {"24-hour two pieces only", Reader::Dialog24DayMonth, "20.12", "6:00", 0, ""},
        {"24-hour PM typed", Reader::Dialog24DayMonth, "20.12.2026", "5:05 pm", 0,
         "2026-12-20 17:05"},
        {"24-hour year first", Reader::Dialog24YearFirst, "2026-12-21", "9:15", 0,
         "2026-12-21 09:15"},
        {"ISO date", cli, "2026-12-21", "5:00", 1, "2026-12-21 17:00"},
        {"ISO date, one-digit month", cli, "2026-3-4", "5:00", 0, "2026-03-04 05:00"},
        {"not ISO: two-digit year first", cli, "26-12-21", "5:00", 0, ""},
        {"24-hour time, no --ampm", cli, "12/21/2026", "17:00", -1, "2026-12-21 17:00"},
        {"24-hour midnight, no --ampm", cli, "12/21/2026", "0:00", -1, "2026-12-21 00:00"},
        {"24-hour noon, no --ampm", cli, "12/21/2026", "12:00", -1, "2026-12-21 12:00"},
        {"morning, no --ampm", cli, "2026-12-21", "07:30", -1, "2026-12-21 07:30"},
        {"24-hour with --ampm as the 12-hour clock", cli, "12/21/2026", "17:00", 1, ""},
        {"PM typed, no --ampm", cli, "12/21/2026", "7:30 PM", -1, "2026-12-21 19:30"},
        {"PM typed, --ampm PM", cli, "12/21/2026", "7:30 PM", 1, "2026-12-21 19:30"},
        {"PM typed, --ampm AM", cli, "12/21/2026", "7:30 PM", 0, "contradiction"},
        {"am typed, --ampm PM", cli, "12/21/2026", "7:30am", 1, "contradiction"},
        {"--ampm neither", cli, "12/21/2026", "7:30", 2, "bad half of day"},
        {"hour 25, no --ampm", cli, "12/21/2026", "25:00", -1, ""},
    };
    for (const Row& row : rows) {
        QTest::newRow(row.name) << row.reader << QString::fromLatin1(row.date)
                                << QString::fromLatin1(row.time) << row.half
                                << QString::fromLatin1(row.result);
    }
}

// Both readers end in an EntryTexts that SetTimes can take, so one comparison at the end serves
// dialog and command line alike.
void TestEntryText::readings()
{
    QFETCH(Reader, reader);
    QFETCH(QString, date);
    QFETCH(QString, time);
    QFETCH(int, half);
    QFETCH(QString, result);

    EntryTexts stored;
    if (reader == Reader::CommandLine) {
        // Indexed by half: 0 gives am, 1 gives PM, and 2 gives noon, the text that is neither. The
        // two valid ones differ in case on purpose of coverage: both spellings have to be read.
        const char* const halves[] = {"am", "PM", "noon"};
        // The sign is tested before the lookup, because -1 stands for an option not given and is
        // no index into the array.
        const std::optional<std::string_view> given =
            half < 0 ? std::nullopt : std::optional<std::string_view>(halves[half]);
        const CommandLineEntry read =
            ReadCommandLineEntry(date.toStdString(), time.toStdString(), given);
        // A reported problem ends the row here with its label. If a problem is expected but none
        // is reported, the row goes on and fails below, since no moment reads as such a label.
        switch (read.problem) {
        case CommandLineEntry::Problem::Contradiction:
            QCOMPARE(QStringLiteral("contradiction"), result);
            return;
        case CommandLineEntry::Problem::BadHalfOfDay:
            QCOMPARE(QStringLiteral("bad half of day"), result);
            return;
        case CommandLineEntry::Problem::None:
            break;
        }
        stored = read.entry;
    } else {
        // The cast is needed because brace initialization does not allow narrowing an int variable
        // to 16 bits.
        const EntryTexts typed{date.toStdString(), time.toStdString(),
                               static_cast<std::int16_t>(half)};
        stored = StoredEntryOf(typed, formatOf(reader));
    }
    QCOMPARE(momentOf(stored), result);
}

void TestEntryText::shownEntryReadsBack_data()
{
    QTest::addColumn<Reader>("reader");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("time");
    QTest::addColumn<int>("amPm");
    QTest::addColumn<QString>("shownDate");
    QTest::addColumn<QString>("shownTime");

    QTest::newRow("12-hour: as stored") << Reader::Dialog12 << "12/12/92"
                                        << "12:21" << 1 << "12/12/92"
                                        << "12:21";
    QTest::newRow("day first, afternoon") << Reader::Dialog24DayMonth << "12/20/26"
                                          << "5:05" << 1 << "20.12.26"
                                          << "17:05";
    // The hour 12 is the edge of the conversion: 12:07 with flag 0 is shown as 00:07, and with
    // flag 1, in the next row, as 12:07.
    QTest::newRow("day first, 12 AM") << Reader::Dialog24DayMonth << "3/4/94"
                                      << "12:07" << 0 << "4.3.94"
                                      << "00:07";
    QTest::newRow("day first, 12 PM") << Reader::Dialog24DayMonth << "3/4/94"
                                      << "12:07" << 1 << "4.3.94"
                                      << "12:07";
    QTest::newRow("day first, PM typed in the stored time") << Reader::Dialog24DayMonth << "3/4/94"
                                                            << "7:30 PM" << 1 << "4.3.94"
                                                            << "19:30";
    QTest::newRow("year first") << Reader::Dialog24YearFirst << "12/21/2026"
                                << "9:15" << 0 << "2026-12-21"
                                << "09:15";
    // The date pieces are still put in day-first order, 13/1/93 to 1.13.93, while 630 has no colon
    // and stays as it is. Both moments are then empty, so the round trip compares two refusals.
    QTest::newRow("a stored time that cannot be read stays")
        << Reader::Dialog24DayMonth << "13/1/93"
        << "630" << 0 << "1.13.93"
        << "630";
}

// A dialog opens with the stored entry in its format, and OK on it stores the same moment.
void TestEntryText::shownEntryReadsBack()
{
    QFETCH(Reader, reader);
    QFETCH(QString, date);
    QFETCH(QString, time);
    QFETCH(int, amPm);
    QFETCH(QString, shownDate);
    QFETCH(QString, shownTime);

    const EntryTexts stored{date.toStdString(), time.toStdString(),
                            static_cast<std::int16_t>(amPm)};
    const EntryTexts shown = ShownEntryOf(stored, formatOf(reader));
    QCOMPARE(QString::fromStdString(shown.date), shownDate);
    QCOMPARE(QString::fromStdString(shown.time), shownTime);
    // Compares moments and not texts, because the way back may write the same entry differently.
    // The half of day travels inside shown, whatever the format.
    QCOMPARE(momentOf(StoredEntryOf(shown, formatOf(reader))), momentOf(stored));
}

void TestEntryText::formats_data()
{
    QTest::addColumn<Reader>("reader");
    QTest::addColumn<int>("hour");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("padded");

    // Only the 12-hour rows tell the two date columns apart: 3-7-1993 without padding, 03-07-1993
    // with it.
    QTest::newRow("12-hour, afternoon") << Reader::Dialog12 << 17 << "5:05 PM"
                                        << "3-7-1993"
                                        << "03-07-1993";
    QTest::newRow("24-hour day first, afternoon") << Reader::Dialog24DayMonth << 17 << "17:05"
                                                  << "07.03.1993"
                                                  << "07.03.1993";
    QTest::newRow("24-hour day first, just after midnight")
        << Reader::Dialog24DayMonth << 0 << "00:05"
        << "07.03.1993"
        << "07.03.1993";
    QTest::newRow("24-hour year first, morning") << Reader::Dialog24YearFirst << 9 << "09:05"
                                                 << "1993-03-07"
                                                 << "1993-03-07";
}

// The texts the window, the tables and the tooltips show, in the format set for the program.
void TestEntryText::formats()
{
    QFETCH(Reader, reader);
    QFETCH(int, hour);
    QFETCH(QString, time);
    QFETCH(QString, date);
    QFETCH(QString, padded);

    // The Format functions below take no format argument; they read the one set here, so this call
    // has to come first.
    SetClockFormat(formatOf(reader));
    // Day 7 and month 3 are both valid as either, so a swapped order shows as a wrong text and not
    // as an error. Minute 5 shows whether the minutes are padded.
    const CTime moment(1993, 3, 7, hour, 5, 0);
    QCOMPARE(QString::fromStdString(FormatTimeOfDay(moment)), time);
    QCOMPARE(QString::fromStdString(FormatDate(moment)), date);
    QCOMPARE(QString::fromStdString(FormatDate(moment, true)), padded);
}

// Builds a main with a QCoreApplication, so the test needs no display. The moc include after it is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestEntryText)
#include "tst_entrytext.moc"
