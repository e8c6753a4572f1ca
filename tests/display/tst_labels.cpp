#include "displaytest.h"
#include "recordingdc.h"

#include "app/core/tideclockupdate.h"
#include "display/clocktexts.h"
#include "display/tideclockdraw.h"
#include "display/tidepicture.h"
#include "model/tideclock.h"

#include <QTest>

#include <string>
#include <vector>

using namespace displaytest;
using Kind = CRecordingDC::Call::Kind;

namespace
{

// One logged text with its position. The defaulted equality lets whole lists be compared in a
// single QCOMPARE.
struct Text {
    int x = 0;
    int y = 0;
    std::string text;
    bool operator==(const Text&) const = default;
};

// Shapes are dropped and the order of drawing is kept, so tests may address a text by index: 0 is
// the place, 3 the date and 4 the time.
std::vector<Text> textsOf(const CRecordingDC& dc)
{
    std::vector<Text> texts;
    for (const auto& call : dc.calls) {
        if (call.kind == Kind::Text) {
            texts.push_back({call.points[0].x, call.points[0].y, call.text});
        }
    }
    return texts;
}

} // namespace

namespace QTest
{
// Lets QtTest print a readable value when a comparison fails. QtTest frees the result with
// delete[], which is why it has to come from qstrdup.
template <> char* toString(const Text& text)
{
    return qstrdup(QByteArray::number(text.x) + "," + QByteArray::number(text.y) + " \"" +
                   QByteArray::fromStdString(text.text) + "\"");
}
} // namespace QTest

class TestLabels : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { theTideClock.Reset(); }

    void textBlock();
    void place_data();
    void place();
    void textsFollowTheZone();

private:
    const ZoneGuard m_zone{"UTC"};
};

void TestLabels::textBlock()
{
    // Target 1999-12-31 12:00 UTC, 16 half periods and 5 h after the reference: falling,
    // next low at 13:12:30 (shown as 1:13 PM), next high at 19:25 (all UTC).
    theTideClock.m_bUseNow = FALSE;
    theTideClock.m_strPlace = "Deep Run";
    theTideClock.m_timeHigh = CTime(1999, 12, 31, 7, 0, 0) + CTimeSpan(-16 * kHalfPeriod);
    theTideClock.m_timeTarget = CTime(1999, 12, 31, 12, 0, 0);
    UpdateTideClock(theTideClock);
    CRecordingDC dc;

    DrawClockPicture(theTideClock, &dc, QSize(875, 570));

    const std::vector<Text> expected = {
        {312, 25, "DEEP RUN"},    {320, 130, "High Tide:"}, {600, 130, "7:25 PM"},
        {555, 312, "12-31-1999"}, {555, 365, "12:00 PM"},   {320, 508, "Low Tide:"},
        {600, 508, "1:13 PM"},
    };
    QCOMPARE(textsOf(dc), expected);
    // Read out row by row, the way the command line prints them.
    const std::vector<std::string> lines = {"DEEP RUN", "High Tide: 7:25 PM", "12-31-1999",
                                            "12:00 PM", "Low Tide: 1:13 PM",  "Falling"};
    QCOMPARE(ClockTextLines(theTideClock), lines);
    for (const auto& call : dc.calls) {
        QCOMPARE(call.bkMode, call.kind == Kind::Text ? TRANSPARENT : OPAQUE);
    }
    // The texts on the sand in black, those on the sky in the device's own colour; the
    // device context keeps its own afterwards.
    std::vector<COLORREF> colours;
    for (const auto& call : dc.calls) {
        if (call.kind == Kind::Text) {
            colours.push_back(call.textColour);
        }
    }
    const COLORREF black = RGB(0, 0, 0);
    QCOMPARE(colours, (std::vector<COLORREF>{CLR_DEFAULT, CLR_DEFAULT, CLR_DEFAULT, black, black,
                                             black, black}));
    QCOMPARE(dc.GetTextColor(), CLR_DEFAULT);
}

void TestLabels::place_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QByteArray>("drawn");
    QTest::newRow("mixed letters") << QByteArray("Deep Run") << QByteArray("DEEP RUN");
    QTest::newRow("already capitals") << QByteArray("DEEP RUN") << QByteArray("DEEP RUN");
    // Needs the source to be read as UTF-8: the accented capital is stored in two bytes, and both
    // must come through unchanged.
    QTest::newRow("accented letters") << QByteArray("Île d'Yeu") << QByteArray("ÎLE D'YEU");
    // The byte E9 alone is not valid UTF-8. It must be kept as it is while the ASCII letters
    // around it are raised. The blank after it also ends the hex escape, which would otherwise
    // take in following hex digits.
    QTest::newRow("not UTF-8, carried through")
        << QByteArray("Caf\xe9 x") << QByteArray("CAF\xe9 X");
    QTest::newRow("empty") << QByteArray() << QByteArray();
}

void TestLabels::place()
{
    QFETCH(QByteArray, stored);
    QFETCH(QByteArray, drawn);
    highWater();
    // The order matters: highWater stores a place of its own and updates, so the row's bytes go in
    // after it and need another update.
    theTideClock.m_strPlace = stored.toStdString();
    UpdateTideClock(theTideClock);
    CRecordingDC dc;

    QCOMPARE(DrawLabels(theTideClock, &dc), TRUE);

    const std::vector<Text> texts = textsOf(dc);
    // All seven texts are logged even when the place is empty; its entry then holds an empty
    // string.
    QCOMPARE(texts.size(), 7u);
    QCOMPARE(texts[0], (Text{312, 25, drawn.toStdString()}));
    QCOMPARE(texts[1].text, "High Tide:");
    // Upper-cased in the record by its update: every later reader sees the capitals.
    QCOMPARE(QByteArray::fromStdString(theTideClock.m_strPlace), drawn);
}

void TestLabels::textsFollowTheZone()
{
    // The target, 1993-03-07 09:45:01 UTC, is early morning in New York, evening in Auckland.
    highWater();
    for (const auto& [zone, date, time] :
         {std::tuple{"America/New_York", "3-7-1993", "4:45 AM"},
          std::tuple{"Pacific/Auckland", "3-7-1993", "10:45 PM"}}) {
        // The guard is made before drawing and lasts for one pass of the loop. The record is not
        // set again between zones, so the difference comes from the zone alone: 09:45 UTC is 4:45
        // at five hours behind and 22:45 at thirteen hours ahead.
        const ZoneGuard zoneGuard(zone);
        CRecordingDC dc;
        DrawLabels(theTideClock, &dc);
        const std::vector<Text> texts = textsOf(dc);
        QCOMPARE(texts[3].text, date);
        QCOMPARE(texts[4].text, time);
    }
}

// No application object is created; the recording device context needs neither fonts nor a
// painter.
QTEST_APPLESS_MAIN(TestLabels)
#include "tst_labels.moc"
