/*
 * Checks the painted pictures pixel by pixel: the clock view at several sizes and pixel ratios,
 * the minimised picture, the Qt drawing backend by itself, and the files written from them. Tests
 * set the global theTideClock through the shared helpers, paint into a QImage and read colours
 * back. Most expected points are derived from an 875 by 570 picture, in which one unit is one
 * pixel. The later tests compare two ways of painting the same state, with and without shortcuts,
 * and demand equal images. Set the record before painting, as the picture is made from whatever it
 * holds at that moment.
 */
#include "displaytest.h"

#include "display/render.h"
#include "display/tidepicture.h"
#include "model/tideclock.h"
#include "platform/qtdc.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace displaytest;

namespace
{

const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kSand(255, 255, 122);
const QColor kBlack(0, 0, 0);
const QColor kWhite(255, 255, 255);
// Neither white nor any colour of the scene, so a cleared background is told apart.
const QColor kBackground(200, 220, 240);

// Half way down a falling tide: the surface at y = 374, the arrow pointing down.
void midFalling()
{
    // 22350 / 2 = 11175 s is a quarter of the full cycle. The surface is then midway between 187
    // and 562.
    predictAfterReference(kHalfPeriod / 2);
}

QImage clockImage(QSize size)
{
    // The image starts with undefined content and is not filled here, so the background the tests
    // read back has to come from PaintClockPicture itself.
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QPalette palette;
    palette.setColor(QPalette::Base, kBackground);
    palette.setColor(QPalette::Text, kBlack);
    PaintClockPicture(theTideClock, painter, size, palette);
    return image;
}

QColor colourAt(const QImage& image, int x, int y)
{
    // QColor's equality also compares the colour model, so the value is brought to RGB before it
    // meets the constants above.
    return image.pixelColor(x, y).toRgb();
}

bool isDark(QRgb pixel)
{
    // qGray weighs red, green and blue as 11, 16 and 5 parts of 32. The background gives 216 and
    // the sand 234, both light, but pure blue gives 39 and pure red 87. Water and frame therefore
    // count as dark, and areas searched for letters must keep clear of them.
    return qGray(pixel) < 128;
}

// The rows of `area` that hold a dark pixel: where a text's letters are.
QList<int> darkRows(const QImage& image, const QRect& area)
{
    // A row is listed once, at its first dark pixel, so the list ascends without duplicates and
    // its size is the number of inked rows. It is empty when nothing dark is found.
    QList<int> rows;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (isDark(image.pixel(x, y))) {
                rows.append(y);
                break;
            }
        }
    }
    return rows;
}

} // namespace

class TestRendering : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this after every test and every data row, failed ones included, so no state of
    // the shared record leaks into the next.
    void cleanup() { theTideClock.Reset(); }

    void clockColours_data();
    void clockColours();
    void arrowsToldApart();
    void smallClientArea_data();
    void smallClientArea();
    void icon_data();
    void icon();
    void minimisedShapesMeet();
    void lettersKeepTheirSize();
    void backendRules();
    void paintCoversEveryPixel_data();
    void paintCoversEveryPixel();
    void keptTextsFollowTheirChanges();
    void renderFile_data();
    void renderFile();
    void renderFailureWritesNothing();

private:
    const ZoneGuard m_zone{"UTC"};
};

void TestRendering::clockColours_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QColor>("colour");
    // With the surface at 374, y = 450 lies under water and y = 300 above it. On the row y = 450
    // the slope passes between x = 360 and x = 375, which the two slope rows below pin down.
    QTest::newRow("water") << QPoint(50, 450) << kBlue;
    QTest::newRow("above the water") << QPoint(50, 300) << kBackground;
    QTest::newRow("water against the slope") << QPoint(360, 450) << kBlue;
    QTest::newRow("sand on the slope") << QPoint(375, 450) << kSand;
    QTest::newRow("sand") << QPoint(800, 400) << kSand;
    QTest::newRow("sand's black outline on its top") << QPoint(750, 187) << kBlack;
    QTest::newRow("arrow") << QPoint(187, 120) << kRed;
    QTest::newRow("frame, left edge") << QPoint(0, 300) << kRed;
    QTest::newRow("frame, 10 wide on the left") << QPoint(9, 300) << kRed;
    QTest::newRow("inside the left frame") << QPoint(10, 300) << kBackground;
    // The frame covers the last ten columns, 865 to 874, and the last ten rows, 560 to 569, so 864
    // and 559 are the first pixels inside it.
    QTest::newRow("frame, 10 wide on the right") << QPoint(865, 300) << kRed;
    QTest::newRow("inside the right frame") << QPoint(864, 300) << kSand;
    QTest::newRow("frame, top") << QPoint(400, 9) << kRed;
    QTest::newRow("inside the top frame") << QPoint(400, 10) << kBackground;
    QTest::newRow("frame, bottom") << QPoint(400, 560) << kRed;
    QTest::newRow("inside the bottom frame") << QPoint(400, 559) << kSand;
}

void TestRendering::clockColours()
{
    QFETCH(QPoint, point);
    QFETCH(QColor, colour);
    midFalling();
    QCOMPARE(colourAt(clockImage(QSize(875, 570)), point.x(), point.y()), colour);
}

void TestRendering::arrowsToldApart()
{
    // Just above the base of the head only the up arrow is wide; just below it only the
    // down arrow.
    const QPoint upOnly(140, 95);
    const QPoint downOnly(140, 105);
    // Both states live in the same global record, so the rising picture has to be finished before
    // the record is set to falling.
    lowWater();
    const QImage rising = clockImage(QSize(875, 570));
    highWater();
    const QImage falling = clockImage(QSize(875, 570));
    QCOMPARE(colourAt(rising, upOnly.x(), upOnly.y()), kRed);
    QCOMPARE(colourAt(rising, downOnly.x(), downOnly.y()), kBackground);
    QCOMPARE(colourAt(falling, upOnly.x(), upOnly.y()), kBackground);
    QCOMPARE(colourAt(falling, downOnly.x(), downOnly.y()), kRed);
}

// The picture is squeezed unevenly: 350 / 875 = 0.4 across and 114 / 570 = 0.2 down. The surface
// at 374 therefore lands near y = 75, and the points at y = 100 and 111 lie below it.
void TestRendering::smallClientArea_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QColor>("colour");
    // The foot of the slope, (250,570), lands at (100,114).
    QTest::newRow("water by the foot of the slope") << QPoint(103, 111) << kBlue;
    QTest::newRow("sand by the foot of the slope") << QPoint(108, 111) << kSand;
    QTest::newRow("water further up") << QPoint(120, 100) << kBlue;
    QTest::newRow("sand further up") << QPoint(135, 100) << kSand;
    // The frame is 10 units wide each way: 4 pixels across, 2 down.
    QTest::newRow("frame, left") << QPoint(3, 50) << kRed;
    QTest::newRow("inside the left frame") << QPoint(4, 50) << kBackground;
    // Counted from the far edges, the frame starts at 350 - 4 = 346 across and at 114 - 2 = 112
    // down.
    QTest::newRow("frame, right") << QPoint(346, 50) << kRed;
    QTest::newRow("inside the right frame") << QPoint(345, 50) << kSand;
    QTest::newRow("frame, top") << QPoint(175, 1) << kRed;
    QTest::newRow("inside the top frame") << QPoint(175, 2) << kBackground;
    QTest::newRow("frame, bottom") << QPoint(50, 112) << kRed;
    QTest::newRow("inside the bottom frame") << QPoint(50, 111) << kBlue;
}

void TestRendering::smallClientArea()
{
    QFETCH(QPoint, point);
    QFETCH(QColor, colour);
    midFalling();
    QCOMPARE(colourAt(clockImage(QSize(350, 114)), point.x(), point.y()), colour);
}

void TestRendering::icon_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("frame, left") << QPoint(0, 16) << kRed;
    QTest::newRow("frame, right") << QPoint(31, 16) << kRed;
    QTest::newRow("frame, top") << QPoint(16, 0) << kRed;
    QTest::newRow("frame, bottom") << QPoint(16, 31) << kRed;
    // The minimised picture takes no palette and has a white background, where the clock view uses
    // the palette's base colour.
    QTest::newRow("white background") << QPoint(16, 8) << kWhite;
    QTest::newRow("water") << QPoint(3, 25) << kBlue;
    QTest::newRow("sand") << QPoint(28, 20) << kSand;
}

void TestRendering::icon()
{
    QFETCH(QPoint, point);
    QFETCH(QColor, colour);
    midFalling();
    const QImage image = RenderMinimisedPicture(theTideClock, QSize(32, 32));
    QCOMPARE(image.size(), QSize(32, 32));
    QCOMPARE(colourAt(image, point.x(), point.y()), colour);
    // The picture must be opaque throughout, so nothing behind it can show through.
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            QCOMPARE(qAlpha(image.pixel(x, y)), 255);
        }
    }
}

void TestRendering::minimisedShapesMeet()
{
    // At every icon size, at every height of the water: no black column shows between the
    // white sky and the red frame, and no white pixel between the water and the sand.
    const QRgb black = kBlack.rgb();
    const QRgb white = kWhite.rgb();
    const QRgb red = kRed.rgb();
    const QRgb blue = kBlue.rgb();
    for (int step = 0; step < 12; ++step) {
        // Steps are 22350 / 6 = 3725 s apart, so twelve of them cover one full cycle: 0 to 5 fall,
        // and 6, at 22351 s, starts the rise from low water.
        predictAfterReference(1 + step * kHalfPeriod / 6);
        for (int side = 16; side <= 512; ++side) {
            const QImage image = RenderMinimisedPicture(theTideClock, QSize(side, side));
            bool belowTheSurface = false;
            for (int y = 1; y + 1 < side; ++y) {
                // Reading the row as QRgb relies on a format with 32 bits per pixel. The constants
                // above carry an alpha of 255, so the comparisons match opaque pixels.
                const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
                // Just inside the frame's right border.
                int x = side - 1;
                // Walks left from the edge across the red frame to the first pixel of another
                // colour. The limit on x keeps this loop, and the look at row[x - 1] after it,
                // inside the row even if the whole row is red.
                while (x > 0 && row[x] == red) {
                    --x;
                }
                if (x > 0 && row[x] == black && row[x - 1] == white) {
                    QFAIL(qPrintable(QStringLiteral("%1 px, step %2: black at (%3,%4) before "
                                                    "the frame")
                                         .arg(side)
                                         .arg(step)
                                         .arg(x)
                                         .arg(y)));
                }
                for (x = 1; x + 1 < side; ++x) {
                    // The flag is raised only after a row has been scanned and then stays up for
                    // the rest of the image. White is thus still allowed in the first row that
                    // holds water, and forbidden in the rows under it.
                    if (belowTheSurface && row[x] == white) {
                        QFAIL(qPrintable(QStringLiteral("%1 px, step %2: white at (%3,%4) under "
                                                        "the water's surface")
                                             .arg(side)
                                             .arg(step)
                                             .arg(x)
                                             .arg(y)));
                    }
                }
                // The row under the first row of water.
                belowTheSurface = belowTheSurface || std::find(row, row + side, blue) != row + side;
            }
        }
    }
}

void TestRendering::lettersKeepTheirSize()
{
    // "High Tide:" at (320,130): only its place follows the window's size.
    midFalling();
    const QList<int> normal = darkRows(clockImage(QSize(875, 570)), QRect(320, 130, 60, 40));
    // Doubling the window moves the text from (320,130) to (640,260), while the searched area
    // stays 60 by 40. Equal row counts and equal distances from the top show that the letters were
    // moved but not scaled.
    const QList<int> doubled = darkRows(clockImage(QSize(1750, 1140)), QRect(640, 260, 60, 40));
    QVERIFY(!normal.isEmpty());
    QCOMPARE(doubled.size(), normal.size());
    QCOMPARE(doubled.first() - 260, normal.first() - 130);
    // The reference point is the top left: the letters hang below it.
    QVERIFY(normal.first() >= 130 && normal.first() < 140);
}

void TestRendering::backendRules()
{
    QImage image(60, 40, QImage::Format_RGB32);
    image.fill(kBlue);
    QPainter painter(&image);
    CQtDC dc(painter);
    CPen red;
    red.CreatePen(PS_SOLID, 0, RGB(255, 0, 0));
    CPen none;
    none.CreatePen(PS_NULL, 0, 0);

    // A null brush fills nothing; the pen still outlines.
    dc.SelectObject(red);
    dc.SelectObject(GetStockObject(NULL_BRUSH));
    dc.Rectangle(0, 0, 20, 20);
    // At y = 5 the triangle reaches from x = 30 to about 45, so the point (33,5) checked below is
    // inside it and has to stay blue.
    const POINT triangle[3] = {{30, 0}, {50, 0}, {30, 20}};
    dc.Polygon(triangle, 3);
    // A null pen outlines nothing; the brush still fills, the right and bottom bounds
    // excluded.
    dc.SelectObject(none);
    dc.SelectObject(GetStockObject(WHITE_BRUSH));
    dc.Rectangle(0, 25, 20, 35);
    // Painting is ended before the image is read, so that what was drawn is complete in it.
    painter.end();

    QCOMPARE(colourAt(image, 0, 10), kRed);
    // The right and bottom bounds are left out for the outline too: a rectangle from 0 to 20 has
    // its last red column at x = 19.
    QCOMPARE(colourAt(image, 19, 10), kRed);
    QCOMPARE(colourAt(image, 10, 10), kBlue);
    QCOMPARE(colourAt(image, 30, 10), kRed);
    QCOMPARE(colourAt(image, 33, 5), kBlue);
    QCOMPARE(colourAt(image, 0, 25), kWhite);
    QCOMPARE(colourAt(image, 19, 34), kWhite);
    QCOMPARE(colourAt(image, 20, 30), kBlue);
    QCOMPARE(colourAt(image, 10, 35), kBlue);

    // Text leaves the background alone only when asked to.
    for (const int mode : {TRANSPARENT, OPAQUE}) {
        QImage text(80, 30, QImage::Format_RGB32);
        text.fill(kBlue);
        QPainter textPainter(&text);
        CQtDC textDc(textPainter);
        textDc.SetBkMode(mode);
        textDc.TextOut(2, 2, "Low Tide:");
        textPainter.end();
        bool anyWhite = false;
        bool anyBlack = false;
        for (int y = 0; y < text.height(); ++y) {
            for (int x = 0; x < text.width(); ++x) {
                anyWhite |= text.pixel(x, y) == kWhite.rgb();
                // Blue itself counts as dark for isDark, so the untouched background has to be
                // ruled out before a dark pixel may pass for a letter.
                anyBlack |= isDark(text.pixel(x, y)) && text.pixel(x, y) != kBlue.rgb();
            }
        }
        QVERIFY(anyBlack);
        // Opaque mode must lay white behind the letters, and transparent mode must leave no pure
        // white pixel at all.
        QCOMPARE(anyWhite, mode == OPAQUE);
    }
}

void TestRendering::paintCoversEveryPixel_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<qint64>("elapsed");
    QTest::newRow("one pixel") << QSize(1, 1) << 1.0 << qint64(100);
    QTest::newRow("a sliver") << QSize(3, 7) << 1.0 << qint64(100);
    QTest::newRow("icon size") << QSize(32, 32) << 1.0 << qint64(kHalfPeriod / 3);
    QTest::newRow("thin frame") << QSize(88, 88) << 1.0 << qint64(kHalfPeriod / 2);
    QTest::newRow("window, high water") << QSize(875, 570) << 1.0 << qint64(1);
    QTest::newRow("window, mid tide") << QSize(875, 570) << 1.0 << qint64(kHalfPeriod / 2);
    QTest::newRow("window, low water") << QSize(875, 570) << 1.0 << qint64(kHalfPeriod + 1);
    QTest::newRow("odd size") << QSize(876, 571) << 1.0 << qint64(kHalfPeriod / 4);
    // One and a half half periods, 33525 s, is half way up the rising tide, so this row covers a
    // rise between the two extremes.
    QTest::newRow("tall") << QSize(300, 900) << 1.0 << qint64(kHalfPeriod * 3 / 2);
    QTest::newRow("wide") << QSize(2000, 200) << 1.0 << qint64(kHalfPeriod / 5);
    QTest::newRow("large, its background filled whole")
        << QSize(2000, 1300) << 1.0 << qint64(kHalfPeriod / 2);
    QTest::newRow("double pixels") << QSize(875, 570) << 2.0 << qint64(kHalfPeriod / 2);
    // 700 * 1.25 = 875 and 456 * 1.25 = 570, so the image has the usual number of pixels while the
    // picture is laid out in a smaller logical size.
    QTest::newRow("fractional pixels") << QSize(700, 456) << 1.25 << qint64(kHalfPeriod / 2);
}

void TestRendering::paintCoversEveryPixel()
{
    // The paint skips what the sand and the frame cover and keeps its texts' layout: it must
    // still give, pixel for pixel, the background cleared whole with every text laid out anew.
    QFETCH(QSize, size);
    QFETCH(qreal, ratio);
    QFETCH(qint64, elapsed);
    predictAfterReference(elapsed, "Île d'Yeu");
    QPalette palette;
    palette.setColor(QPalette::Base, kBackground);
    palette.setColor(QPalette::Text, kBlack);
    // The image is made in physical pixels, size times ratio. Setting the device pixel ratio
    // afterwards lets the painter go on working in logical units.
    QImage whole(size * ratio, QImage::Format_ARGB32_Premultiplied);
    whole.setDevicePixelRatio(ratio);
    whole.fill(kBackground);
    {
        // The block ends the painter, and before it the device context that uses it, so the
        // reference image is complete when it is compared.
        QPainter painter(&whole);
        CQtDC dc(painter, kBlack);
        DrawClockPicture(theTideClock, &dc, size);
    }
    CQtTextCache texts;
    // The first pass fills the text cache and the second paints from it. The image is filled with
    // a colour foreign to the scene each time, so a pixel the paint leaves out keeps that colour
    // and fails the comparison.
    for (const QColor& stale : {QColor(1, 2, 3), QColor(250, 0, 250)}) {
        QImage painted(whole.size(), whole.format());
        painted.setDevicePixelRatio(ratio);
        painted.fill(stale);
        QPainter painter(&painted);
        PaintClockPicture(theTideClock, painter, size, palette, &texts);
        painter.end();
        QCOMPARE(painted, whole);
    }
}

void TestRendering::keptTextsFollowTheirChanges()
{
    QPalette palette;
    // The palette is captured by reference, so the text colour changed near the end of the test
    // reaches the calls made after it.
    const auto paint = [&palette](const QFont& font, qreal ratio, CQtTextCache* texts) {
        QImage image(QSize(875, 570) * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        QPainter painter(&image);
        painter.setFont(font);
        PaintClockPicture(theTideClock, painter, QSize(875, 570), palette, texts);
        return image;
    };
    QFont larger;
    larger.setPointSize(larger.pointSize() * 2);
    CQtTextCache texts;
    predictAfterReference(kHalfPeriod / 2, "Deep Run");
    // The result is dropped on purpose: the call is there to fill the cache with texts that each
    // later step makes out of date in one respect.
    paint(QFont(), 1.0, &texts);

    // Another place, a later time, another font, another pixel ratio, another colour: each
    // paint shows what a paint without kept texts shows.
    predictAfterReference(kHalfPeriod / 2, "Harbour");
    QCOMPARE(paint(QFont(), 1.0, &texts), paint(QFont(), 1.0, nullptr));
    predictAfterReference(kHalfPeriod * 3 / 4, "Harbour");
    QCOMPARE(paint(QFont(), 1.0, &texts), paint(QFont(), 1.0, nullptr));
    QCOMPARE(paint(larger, 1.0, &texts), paint(larger, 1.0, nullptr));
    QCOMPARE(paint(larger, 2.0, &texts), paint(larger, 2.0, nullptr));
    QCOMPARE(paint(larger, 1.5, &texts), paint(larger, 1.5, nullptr));
    // Going back to the first font and ratio checks that layouts kept for the larger font are not
    // used again.
    QCOMPARE(paint(QFont(), 1.0, &texts), paint(QFont(), 1.0, nullptr));
    palette.setColor(QPalette::Text, QColor(238, 238, 236));
    QCOMPARE(paint(QFont(), 1.0, &texts), paint(QFont(), 1.0, nullptr));
}

void TestRendering::renderFile_data()
{
    QTest::addColumn<bool>("icon");
    QTest::addColumn<QSize>("size");
    QTest::newRow("clock view") << false << QSize(875, 570);
    QTest::newRow("minimised picture") << true << QSize(32, 32);
}

void TestRendering::renderFile()
{
    QFETCH(bool, icon);
    QFETCH(QSize, size);
    midFalling();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tide.png"));
    const QString error = RenderTidePicture(theTideClock, path, size, icon);

    // An empty string means success; otherwise it holds the message, which is shown when the check
    // fails.
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QImage written;
    QVERIFY(written.load(path, "PNG"));
    QCOMPARE(written.size(), size);
    const QImage expected = icon ? RenderMinimisedPicture(theTideClock, size) : QImage();
    if (icon) {
        // Both sides are converted to one format, because a PNG may be loaded in another format
        // than the picture was made in and QImage equality would then not be about the pixels
        // alone.
        QCOMPARE(written.convertToFormat(QImage::Format_RGB32),
                 expected.convertToFormat(QImage::Format_RGB32));
    } else {
        QCOMPARE(colourAt(written, 50, 450), kBlue);
        // RenderTidePicture is given no palette, so the background is expected in the
        // application's own base colour, not in kBackground.
        QCOMPARE(colourAt(written, 50, 300), QGuiApplication::palette().color(QPalette::Base));
    }
}

void TestRendering::renderFailureWritesNothing()
{
    midFalling();
    QTemporaryDir dir;
    // An ordinary file stands where a directory would be needed, so a path below it cannot be
    // created on any platform, whatever the user's rights.
    const QString blocker = dir.filePath(QStringLiteral("not-a-directory"));
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write("kept") == 4);
    file.close();
    QVERIFY(RenderTidePicture(theTideClock, blocker + QStringLiteral("/tide.png"), QSize(875, 570),
                              false)
                .contains(QStringLiteral("tide.png")));
    // An empty size must be refused as well. The target here is the existing file, so the read
    // below also shows that the refusal came without emptying it.
    QVERIFY(!RenderTidePicture(theTideClock, blocker, QSize(0, 570), false).isEmpty());

    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("kept"));
    // Hidden files are listed too, so a temporary file left behind by a failed write would show
    // up.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{"not-a-directory"});
}

// Fonts and the default palette need an application object, which this macro creates before the
// tests run.
QTEST_MAIN(TestRendering)
#include "tst_rendering.moc"
