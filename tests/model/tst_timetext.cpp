/*
 * Checks the text side of the clock: AtoiShort reads numbers with 16-bit wraparound, while
 * FormatTimeOfDay and FormatDate write a CTime as local text. Most tests are tables, with a _data
 * slot supplying rows to the slot of the same name. The formatted text depends on the current time
 * zone, so the object holds UTC throughout and a test that needs another zone sets a ZoneGuard of
 * its own.
 */
#include "modeltest.h"

#include "model/tideformat.h"
#include "platform/ctime.h"

#include <QTest>

using namespace modeltest;

class TestTimeText : public QObject
{
    Q_OBJECT

private slots:
    void atoiShort_data();
    void atoiShort();
    void timeOfDay_data();
    void timeOfDay();
    void date_data();
    void date();
    void textsFollowTheZone_data();
    void textsFollowTheZone();
    void localFieldsRoundTrip();

private:
    const ZoneGuard m_zone{"UTC"};
};

void TestTimeText::atoiShort_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("digits") << QByteArray("42") << 42;
    QTest::newRow("leading zeros") << QByteArray("007") << 7;
    QTest::newRow("blanks and tabs first") << QByteArray(" \t 12") << 12;
    QTest::newRow("other C white space first") << QByteArray("\n\v\f\r5") << 5;
    QTest::newRow("plus") << QByteArray("+9") << 9;
    QTest::newRow("minus") << QByteArray("-9") << -9;
    QTest::newRow("blank then sign") << QByteArray(" -3") << -3;
    // The sign must touch the first digit. Otherwise no digits are read and the result is 0, just
    // as for text with no number in it.
    QTest::newRow("blank after the sign") << QByteArray("- 3") << 0;
    QTest::newRow("two signs") << QByteArray("+-3") << 0;
    QTest::newRow("stops at a non-digit") << QByteArray("93x7") << 93;
    QTest::newRow("stops at a blank") << QByteArray("1 2") << 1;
    QTest::newRow("stops at a slash") << QByteArray("12/31") << 12;
    QTest::newRow("empty") << QByteArray("") << 0;
    QTest::newRow("no digits") << QByteArray("x12") << 0;
    QTest::newRow("largest 16-bit") << QByteArray("32767") << 32767;
    // Only the low 16 bits are kept and read as signed, so 32768 becomes 32768 - 65536 = -32768.
    // Values are not clamped to the range.
    QTest::newRow("one past it wraps") << QByteArray("32768") << -32768;
    QTest::newRow("smallest 16-bit") << QByteArray("-32768") << -32768;
    QTest::newRow("one below it wraps") << QByteArray("-32769") << 32767;
    QTest::newRow("65537 keeps its low 16 bits") << QByteArray("65537") << 1;
    QTest::newRow("-65537 keeps its low 16 bits") << QByteArray("-65537") << -1;
    // The leading 1 stands for a power of ten that 65536 divides, so it adds nothing to the low 16
    // bits, and 65548 - 65536 = 12. Parsing has to wrap as it goes, since stopping at the largest
    // integer would give another value.
    QTest::newRow("far beyond 64 bits") << QByteArray("1000000000000000000000065548") << 12;
}

void TestTimeText::atoiShort()
{
    QFETCH(QByteArray, text);
    QFETCH(int, value);
    // Widened to int to match the type of the expected value, which QCOMPARE requires.
    QCOMPARE(int(AtoiShort(text.constData())), value);
}

void TestTimeText::timeOfDay_data()
{
    QTest::addColumn<int>("hour");
    QTest::addColumn<int>("minute");
    QTest::addColumn<QString>("text");
    // Hour 0 is written as 12 AM and hour 12 as 12 PM. Minutes are padded to two digits, the hour
    // is not.
    QTest::newRow("0:05") << 0 << 5 << QStringLiteral("12:05 AM");
    QTest::newRow("0:00") << 0 << 0 << QStringLiteral("12:00 AM");
    QTest::newRow("1:00") << 1 << 0 << QStringLiteral("1:00 AM");
    QTest::newRow("9:45") << 9 << 45 << QStringLiteral("9:45 AM");
    QTest::newRow("10:09") << 10 << 9 << QStringLiteral("10:09 AM");
    QTest::newRow("11:10") << 11 << 10 << QStringLiteral("11:10 AM");
    QTest::newRow("12:00") << 12 << 0 << QStringLiteral("12:00 PM");
    QTest::newRow("12:30") << 12 << 30 << QStringLiteral("12:30 PM");
    QTest::newRow("13:07") << 13 << 7 << QStringLiteral("1:07 PM");
    QTest::newRow("23:59") << 23 << 59 << QStringLiteral("11:59 PM");
}

void TestTimeText::timeOfDay()
{
    QFETCH(int, hour);
    QFETCH(int, minute);
    QFETCH(QString, text);
    // Seconds are cut off, not rounded: 23:59:59 still reads 11:59 PM, where rounding would carry
    // it into the next day.
    for (const int second : {0, 1, 30, 59}) {
        const CTime time(1993, 3, 7, hour, minute, second);
        QCOMPARE(QString::fromStdString(FormatTimeOfDay(time)), text);
    }
}

void TestTimeText::date_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<QString>("text");
    // Month, day, year, with no padding and the year in full.
    QTest::newRow("7 March 1993") << 1993 << 3 << 7 << QStringLiteral("3-7-1993");
    QTest::newRow("31 December 1999") << 1999 << 12 << 31 << QStringLiteral("12-31-1999");
    QTest::newRow("leap day 2000") << 2000 << 2 << 29 << QStringLiteral("2-29-2000");
    QTest::newRow("1 January 1970") << 1970 << 1 << 1 << QStringLiteral("1-1-1970");
    QTest::newRow("31 December 2059") << 2059 << 12 << 31 << QStringLiteral("12-31-2059");
}

void TestTimeText::date()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(QString, text);
    // The first and last hours of the day must give the same date, so 23:59:59 may not slip into
    // the next one.
    for (const int hour : {0, 23}) {
        QCOMPARE(QString::fromStdString(FormatDate(CTime(year, month, day, hour, 59, 59))), text);
    }
}

void TestTimeText::textsFollowTheZone_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("time");
    // 1993-03-07 06:30:00 UTC
    QTest::newRow("UTC") << QByteArray("UTC") << QStringLiteral("3-7-1993")
                         << QStringLiteral("6:30 AM");
    // Eight hours behind UTC, so the same instant falls on the evening before. Tokyo is nine hours
    // ahead and stays on the 7th. Date and time must therefore use the same zone.
    QTest::newRow("Los Angeles") << QByteArray("America/Los_Angeles") << QStringLiteral("3-6-1993")
                                 << QStringLiteral("10:30 PM");
    QTest::newRow("Tokyo") << QByteArray("Asia/Tokyo") << QStringLiteral("3-7-1993")
                           << QStringLiteral("3:30 PM");
}

void TestTimeText::textsFollowTheZone()
{
    QFETCH(QByteArray, zone);
    QFETCH(QString, date);
    QFETCH(QString, time);
    const ZoneGuard zoneGuard(zone.constData());
    // Built from absolute seconds, so the zone affects only how it is written, not which moment it
    // is.
    const CTime instant(731485800);
    QCOMPARE(QString::fromStdString(FormatDate(instant)), date);
    QCOMPARE(QString::fromStdString(FormatTimeOfDay(instant)), time);
}

// Local fields in, the same fields out, in zones either side of UTC and across 2038.
void TestTimeText::localFieldsRoundTrip()
{
    for (const char* zone : {"America/Los_Angeles", "Asia/Tokyo", "UTC"}) {
        const ZoneGuard zoneGuard(zone);
        for (const int year : {1970, 1993, 2038, 2059}) {
            // In July Los Angeles is on daylight time, so the conversion has to apply the summer
            // offset both ways to get 13:45 back.
            const CTime time(year, 7, 1, 13, 45, 0);
            QCOMPARE(localText(time), QStringLiteral("%1-07-01 13:45").arg(year));
        }
    }
    // One second past what a signed 32-bit count can hold. The cast comes before the + 1 because
    // adding to INT32_MAX as an int would overflow.
    QCOMPARE(CTime(2038, 1, 19, 3, 14, 8).GetTime(), std::int64_t(INT32_MAX) + 1);
    // These two checks hold in UTC only, so they stand outside the loop, beyond the scope of its
    // guards. In Los Angeles the same fields would give 28800.
    QCOMPARE(CTime(1970, 1, 1, 0, 0, 0).GetTime(), 0);
}

QTEST_GUILESS_MAIN(TestTimeText)
#include "tst_timetext.moc"
