#include "app/window/windowplacement.h"

#include <QTest>

// A second window opens beside the first where the screen has room for it, never off the
// screen.
class TestWindowPlacement : public QObject
{
    Q_OBJECT

private slots:
    void placedBeside_data();
    void placedBeside();
};

void TestWindowPlacement::placedBeside_data()
{
    QTest::addColumn<QRect>("clock");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("expected");
    const QSize tides(960, 720);
    QTest::newRow("room on the right")
        << QRect(100, 100, 400, 300) << tides << QRect(508, 100, 960, 720);
    QTest::newRow("room on the left only")
        << QRect(1400, 100, 400, 300) << tides << QRect(432, 100, 960, 720);
    QTest::newRow("low on the screen: pulled up")
        << QRect(100, 900, 400, 150) << tides << QRect(508, 336, 960, 720);
    QTest::newRow("room below only")
        << QRect(700, 0, 500, 200) << tides << QRect(700, 208, 960, 720);
    QTest::newRow("no room: narrowed on the right")
        << QRect(500, 200, 500, 700) << tides << QRect(1008, 200, 912, 720);
    QTest::newRow("no room: narrowed on the left")
        << QRect(910, 200, 500, 700) << tides << QRect(0, 200, 902, 720);
    QTest::newRow("too little room: against the roomier edge")
        << QRect(200, 200, 1500, 700) << tides << QRect(960, 200, 960, 720);
}

void TestWindowPlacement::placedBeside()
{
    QFETCH(QRect, clock);
    QFETCH(QSize, size);
    QFETCH(QRect, expected);
    const QRect screen(0, 0, 1920, 1056);
    const QRect placed = PlaceBeside(clock, size, screen);
    QCOMPARE(placed, expected);
    QVERIFY(screen.contains(placed));
}

QTEST_GUILESS_MAIN(TestWindowPlacement)
#include "tst_windowplacement.moc"
