#include "displaytest.h"
#include "recordingdc.h"

#include "app/core/tideclockupdate.h"
#include "display/beach.h"
#include "display/downarrow.h"
#include "display/tideclockdraw.h"
#include "display/tidepicture.h"
#include "display/uparrow.h"
#include "model/tideclock.h"

#include <QTest>

#include <cstdint>
#include <vector>

using namespace displaytest;
using Kind = CRecordingDC::Call::Kind;
using Points = std::vector<POINT>;

// QTest keeps column values in a QVariant, which needs the type declared as a metatype, at global
// scope and ahead of the first addColumn<Points>().
Q_DECLARE_METATYPE(Points)

namespace
{

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kSand = RGB(255, 255, 122);

// Corners are compared in drawing order, so the same shape begun at another corner would fail. y
// grows downwards: the last corner, at y = 37, is the tip.
const Points kUpArrow = {{125, 100}, {162, 100}, {162, 162}, {212, 162},
                         {212, 100}, {250, 100}, {187, 37}};
// Fills the same box as the up arrow, x from 125 to 250 and y from 37 to 162, but begins at its
// tip, y = 162.
const Points kDownArrow = {{187, 162}, {250, 100}, {212, 100}, {212, 37},
                           {162, 37},  {162, 100}, {125, 100}};
// The slope is the closing edge, from the last corner (625,187) back to the first (250,570); a
// polygon closes itself, so that edge is not listed.
const Points kSandPoints = {{250, 570}, {875, 570}, {875, 187}, {625, 187}};

// Comparing handles is enough, as the system hands out the same stock object at every request.
bool isStock(HGDIOBJ object, int index)
{
    return object == GetStockObject(index);
}

// A stock brush of the right colour is turned down too: the shapes are expected to bring brushes
// of their own.
bool isSolidBrush(const GdiObject& brush, COLORREF colour)
{
    return brush.kind == GdiObject::Kind::Brush && brush.style == BS_SOLID &&
           brush.colour == colour && !brush.stock;
}

// A source that puts the water line where it is told, as a station's prediction may, fractions
// and all.
struct WaterLineSource : TideSource {
    double x = 0;
    double y = 0;
    BOOL rising = FALSE;
    // Writes only the water line and the direction, so the other fields stay as Update() handles
    // them.
    bool Predict(CTideClock& clock) const override
    {
        clock.m_dWaterX = x;
        clock.m_dWaterY = y;
        clock.m_bRising = rising;
        return true;
    }
};

// The record predicted with its water line at (x, y); the source is cleared again.
void predictWaterLine(double x, double y, BOOL rising)
{
    WaterLineSource source;
    source.x = x;
    source.y = y;
    source.rising = rising;
    theTideClock.m_pSource = &source;
    theTideClock.Update();
    // The source is a local object; left in the global record, the pointer would dangle as soon as
    // this function returns.
    theTideClock.m_pSource = nullptr;
}

// A DC whose pen and brush are a caller's own, to show that a shape puts them back.
struct ForeignObjects {
    CPen pen;
    CBrush brush;
    ForeignObjects()
    {
        pen.CreatePen(PS_SOLID, 3, RGB(1, 2, 3));
        brush.CreateSolidBrush(RGB(4, 5, 6));
    }
    // The DC only borrows the pen and brush. Declare the holder before the DC, so that it is
    // destroyed after it and nothing selected dies early.
    void selectInto(CDC& dc) const
    {
        dc.SelectObject(pen);
        dc.SelectObject(brush);
    }
};

} // namespace

class TestScene : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls this after every data row as well as every test, so a row that fails half way
    // leaves no water line to the next.
    void cleanup() { theTideClock.Reset(); }

    void arrow_data();
    void arrow();
    void arrowLeavesTheDcAsFound();
    void water_data();
    void water();
    void beach();
    void ground_data();
    void ground();
    void clockPictureOrder();
    void minimisedPictureOrder();
    void paintsShowTheRecordAsItStands();
    void pictureMapping();

private:
    const ZoneGuard m_zone{"UTC"};
};

void TestScene::arrow_data()
{
    QTest::addColumn<int>("rising");
    QTest::addColumn<Points>("points");
    QTest::newRow("rising points up") << 1 << kUpArrow;
    QTest::newRow("falling points down") << 0 << kDownArrow;
    // Any non-zero BOOL counts as true in a condition, yet 2 must give the down arrow: only the
    // exact value 1 means rising.
    QTest::newRow("any other flag points down") << 2 << kDownArrow;
}

void TestScene::arrow()
{
    QFETCH(int, rising);
    QFETCH(Points, points);
    predictWaterLine(448, 374, BOOL(rising));
    CRecordingDC dc;
    const HBRUSH brushBefore = dc.GetCurrentBrush();
    // Counted once the record and the DC are set up, so that only what DrawWater() creates or
    // releases can move the number.
    const int baseline = LiveGdiObjectCount();

    QCOMPARE(DrawWater(theTideClock, &dc), TRUE);

    QCOMPARE(dc.calls.size(), 2u);
    const auto& arrow = dc.calls[1];
    QCOMPARE(arrow.kind, Kind::Polygon);
    QCOMPARE(arrow.points, points);
    QVERIFY(isSolidBrush(arrow.brush, kRed));
    QVERIFY(isStock(arrow.penHandle, BLACK_PEN));
    // One object more than before: the arrow's own brush. The pen is a stock object and the
    // water's brush already belongs to the record, so neither adds to the count.
    QCOMPARE(arrow.liveObjects, baseline + 1);
    // The arrow's brush is gone with the arrow; the black pen stays for the sand.
    QCOMPARE(LiveGdiObjectCount(), baseline);
    QVERIFY(isStock(dc.GetCurrentPen(), BLACK_PEN));
    QCOMPARE(dc.GetCurrentBrush(), brushBefore);
}

void TestScene::arrowLeavesTheDcAsFound()
{
    const ForeignObjects foreign;
    CUpArrow up;
    CDownArrow down;
    // The casts give the braced list a single element type; two different pointer types would not
    // compile here. Both arrows are then drawn through the same CUpArrow interface.
    for (CUpArrow* arrow : {static_cast<CUpArrow*>(&up), static_cast<CUpArrow*>(&down)}) {
        CRecordingDC dc;
        foreign.selectInto(dc);
        QCOMPARE(arrow->Draw(&dc), TRUE);
        QCOMPARE(dc.calls.size(), 1u);
        // An arrow selects no pen but is outlined with the one it finds. That is why DrawWater()
        // has to have the black pen selected by the time it draws the arrow.
        QCOMPARE(dc.calls[0].penHandle, foreign.pen.GetSafeHandle());
        QCOMPARE(dc.GetCurrentPen(), foreign.pen.GetSafeHandle());
        QCOMPARE(dc.GetCurrentBrush(), foreign.brush.GetSafeHandle());
    }
}

void TestScene::water_data()
{
    QTest::addColumn<double>("waterX");
    QTest::addColumn<double>("waterY");
    QTest::addColumn<Points>("points");
    // The sand's slope ends at x = 625 at this height, so the water runs 10 units into it. The
    // sand is painted later and covers the overlap; in the reverse order the water would cut into
    // the beach.
    QTest::newRow("high water") << 635.0 << 187.0
                                << Points{{0, 570}, {250, 570}, {635, 187}, {0, 187}};
    QTest::newRow("low water") << 260.0 << 562.0
                               << Points{{0, 570}, {250, 570}, {260, 562}, {0, 562}};
    // 300.9 becomes 300, where rounding would give 301.
    QTest::newRow("fractions are truncated")
        << 521.1 << 300.9 << Points{{0, 570}, {250, 570}, {521, 300}, {0, 300}};
}

void TestScene::water()
{
    QFETCH(double, waterX);
    QFETCH(double, waterY);
    QFETCH(Points, points);
    predictWaterLine(waterX, waterY, FALSE);
    CRecordingDC dc;

    DrawWater(theTideClock, &dc);

    // at() throws when nothing was drawn, where an index would read past the end.
    const auto& water = dc.calls.at(0);
    QCOMPARE(water.kind, Kind::Polygon);
    QCOMPARE(water.points, points);
    // The brush is the record's own and not one made for this paint, so the handles must match,
    // not just the colours.
    QCOMPARE(water.brushHandle, theTideClock.m_brWater.GetSafeHandle());
    QVERIFY(isSolidBrush(water.brush, kBlue));
    QVERIFY(isStock(water.penHandle, WHITE_PEN));
    // The record holds the same whole-number corners as the polygon. The first two, at the
    // picture's bottom edge, are fixed; the other two follow the water line.
    QCOMPARE(theTideClock.m_ptWater[0], (POINT{0, 570}));
    QCOMPARE(theTideClock.m_ptWater[1], (POINT{250, 570}));
    QCOMPARE(theTideClock.m_ptWater[2], points[2]);
    QCOMPARE(theTideClock.m_ptWater[3], points[3]);
}

void TestScene::beach()
{
    const ForeignObjects foreign;
    const int baseline = LiveGdiObjectCount();
    {
        CBeach beach;
        // The beach creates its sand brush and frame pen on construction and keeps both until it
        // is destroyed, hence two objects before anything is drawn.
        QCOMPARE(LiveGdiObjectCount(), baseline + 2);
        CRecordingDC dc;
        foreign.selectInto(dc);

        QCOMPARE(beach.Draw(&dc), TRUE);

        QCOMPARE(dc.calls.size(), 2u);
        const auto& sand = dc.calls[0];
        QCOMPARE(sand.kind, Kind::Polygon);
        QCOMPARE(sand.points, kSandPoints);
        QVERIFY(isSolidBrush(sand.brush, kSand));
        // The sand's outline uses whatever pen the DC holds, here the foreign one, and in the
        // whole picture the black pen left by DrawWater().
        QCOMPARE(sand.penHandle, foreign.pen.GetSafeHandle());

        const auto& frame = dc.calls[1];
        QCOMPARE(frame.kind, Kind::Rectangle);
        QCOMPARE(frame.points, (Points{{0, 0}, {875, 570}}));
        QCOMPARE(frame.pen.style, PS_INSIDEFRAME);
        QCOMPARE(frame.pen.width, 10);
        QCOMPARE(frame.pen.colour, kRed);
        // A rectangle is filled with the current brush. Only the null brush leaves the water and
        // sand inside the frame visible.
        QVERIFY(isStock(frame.brushHandle, NULL_BRUSH));

        QCOMPARE(dc.GetCurrentPen(), foreign.pen.GetSafeHandle());
        QCOMPARE(dc.GetCurrentBrush(), foreign.brush.GetSafeHandle());
    }
    QCOMPARE(LiveGdiObjectCount(), baseline);
}

void TestScene::ground_data()
{
    QTest::addColumn<bool>("high");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<bool>("onGround");
    // High water stands at y = 187, low water at y = 562; the sand's slope runs from (625,187)
    // down to (250,570).
    QTest::newRow("sky above the sand") << true << 700 << 186 << false;
    QTest::newRow("the sand's top edge") << false << 700 << 187 << true;
    // At y = 508 the slope lies at x = 250 + (570 - 508) * 375 / 383, about 310.7. So 320 is on
    // the sand and 305, in the next row, is not.
    QTest::newRow("sand just right of the slope") << false << 320 << 508 << true;
    QTest::newRow("sky just left of the slope") << false << 305 << 508 << false;
    QTest::newRow("sky left of the slope's top") << false << 600 << 200 << false;
    QTest::newRow("the same point under high water") << true << 305 << 508 << true;
    QTest::newRow("sky above high water") << true << 100 << 186 << false;
    // The surface itself counts as ground: y = 562 does and y = 561 does not, as with the sand's
    // top edge at 187.
    QTest::newRow("low water's surface") << false << 100 << 562 << true;
    QTest::newRow("sky just above low water") << false << 100 << 561 << false;
}

void TestScene::ground()
{
    QFETCH(bool, high);
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(bool, onGround);
    if (high) {
        highWater();
    } else {
        lowWater();
    }
    CRecordingDC dc;
    DrawWater(theTideClock, &dc);

    // The braces refuse to narrow an int, hence the casts; the rows' coordinates all fit into 16
    // bits.
    QCOMPARE(StandsOnGround(theTideClock, {std::int16_t(x), std::int16_t(y)}), onGround);
}

void TestScene::clockPictureOrder()
{
    highWater();
    CRecordingDC dc;
    const HBRUSH brushBefore = dc.GetCurrentBrush();
    const int baseline = LiveGdiObjectCount();

    DrawClockPicture(theTideClock, &dc, QSize(875, 570));

    // Four shapes and seven texts. The texts come last, so no shape can paint over them.
    QCOMPARE(dc.calls.size(), 4u + 7u);
    const auto& water = dc.calls[0];
    const auto& arrow = dc.calls[1];
    const auto& sand = dc.calls[2];
    const auto& frame = dc.calls[3];
    QVERIFY(isSolidBrush(water.brush, kBlue));
    QCOMPARE(arrow.points, kDownArrow);
    QVERIFY(isSolidBrush(sand.brush, kSand));
    QVERIFY(isStock(sand.penHandle, BLACK_PEN));
    QCOMPARE(frame.kind, Kind::Rectangle);
    // The beach exists for the whole paint; the arrow only while it is drawn.
    QCOMPARE(water.liveObjects, baseline + 2);
    QCOMPARE(arrow.liveObjects, baseline + 3);
    QCOMPARE(sand.liveObjects, baseline + 2);
    for (std::size_t i = 4; i < dc.calls.size(); ++i) {
        QCOMPARE(dc.calls[i].kind, Kind::Text);
        QCOMPARE(dc.calls[i].liveObjects, baseline + 2);
    }
    QCOMPARE(LiveGdiObjectCount(), baseline);
    QVERIFY(isStock(dc.GetCurrentPen(), BLACK_PEN));
    QCOMPARE(dc.GetCurrentBrush(), brushBefore);
}

void TestScene::minimisedPictureOrder()
{
    lowWater();
    CRecordingDC dc;
    const int baseline = LiveGdiObjectCount();

    DrawMinimisedPicture(theTideClock, &dc, QSize(32, 32));

    QCOMPARE(dc.calls.size(), 5u);
    const auto& background = dc.calls[0];
    QCOMPARE(background.kind, Kind::Rectangle);
    // The background is drawn first, so every later call sits one index higher than in the full
    // picture, and no texts follow the frame.
    QCOMPARE(background.points, (Points{{0, 0}, {870, 570}}));
    QVERIFY(isStock(background.brushHandle, WHITE_BRUSH));
    QVERIFY(isStock(background.penHandle, BLACK_PEN));
    QCOMPARE(background.liveObjects, baseline + 2);
    QCOMPARE(dc.calls[1].points, (Points{{0, 570}, {250, 570}, {260, 562}, {0, 562}}));
    QCOMPARE(dc.calls[2].points, kUpArrow);
    QCOMPARE(dc.calls[3].points, kSandPoints);
    QCOMPARE(dc.calls[4].kind, Kind::Rectangle);
    QCOMPARE(dc.calls[4].pen.style, PS_INSIDEFRAME);
    QCOMPARE(LiveGdiObjectCount(), baseline);
    QCOMPARE(dc.GetMapMode(), MM_ANISOTROPIC);
    QCOMPARE(dc.GetViewportExt(), (SIZE{32, 32}));
    // The whole width of 875 maps to 32 and the whole height of 570 to 32 as well: the axes scale
    // separately, and the proportions are not kept.
    QCOMPARE(dc.LogicalToDeviceX(875), 32.0);
    QCOMPARE(dc.LogicalToDeviceY(570), 32.0);
}

void TestScene::paintsShowTheRecordAsItStands()
{
    // A paint draws the record as the last update left it and changes nothing of it; the
    // update then shows the prediction of the new moment.
    lowWater();
    // Mixed case serves as a marker: an update turns the place into capitals, so it would show if
    // a paint had updated the record.
    theTideClock.m_strPlace = "Deep Run";
    // The new target belongs to high water, while the stored water line is still that of low water
    // until UpdateTideClock() runs.
    theTideClock.m_timeTarget = kReference + CTimeSpan(1);
    for (const bool minimised : {false, true}) {
        CRecordingDC dc;
        if (minimised) {
            DrawMinimisedPicture(theTideClock, &dc, QSize(32, 32));
        } else {
            DrawClockPicture(theTideClock, &dc, QSize(875, 570));
        }
        const auto& water = dc.calls.at(minimised ? 1 : 0);
        QCOMPARE(water.points[2], (POINT{260, 562}));
        QCOMPARE(theTideClock.m_dWaterY, 562.0);
        QCOMPARE(theTideClock.m_strPlace, std::string("Deep Run"));
    }
    UpdateTideClock(theTideClock);
    CRecordingDC dc;
    DrawClockPicture(theTideClock, &dc, QSize(875, 570));
    QCOMPARE(dc.calls.at(0).points[2], (POINT{635, 187}));
    QCOMPARE(theTideClock.m_strPlace, std::string("DEEP RUN"));
}

void TestScene::pictureMapping()
{
    highWater();
    CRecordingDC dc;
    DrawClockPicture(theTideClock, &dc, QSize(350, 114));
    QCOMPARE(dc.GetMapMode(), MM_ANISOTROPIC);
    QCOMPARE(dc.GetWindowExt(), (SIZE{875, 570}));
    QCOMPARE(dc.GetViewportExt(), (SIZE{350, 114}));
    // 250 * 350 / 875 = 100 across and 570 * 114 / 570 = 114 down.
    QCOMPARE(dc.LogicalToDeviceX(250), 100.0);
    QCOMPARE(dc.LogicalToDeviceY(570), 114.0);
}

// No application object is created, so nothing in these tests may depend on an event loop or a
// widget.
QTEST_APPLESS_MAIN(TestScene)
#include "tst_scene.moc"
