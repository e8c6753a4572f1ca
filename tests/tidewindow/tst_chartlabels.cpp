#include "display/tidechart.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QTest>

#include <cmath>
#include <optional>

namespace
{

constexpr double kDay = 86400;
const QSize kSize(1000, 400);

// A day of a plain curve with one moon, and the present's line, where the row asks.
TideChart chartWith(std::optional<double> moonAt, const QString& moonLabel,
                    std::optional<double> markerAt, const QString& markerLabel)
{
    TideChart chart;
    chart.length = kDay;
    for (double at = 0; at <= kDay; at += 600) {
        chart.curve.emplace_back(at, 2 + std::sin(at / 22357.0 * 3.14159));
    }
    chart.days.push_back({0, QStringLiteral("Mon 01-04"), {}, {}});
    if (moonAt) {
        chart.moons.push_back({*moonAt, TideChart::Quarter::New, moonLabel});
    }
    if (markerAt) {
        chart.marker = *markerAt;
        chart.markerLabel = markerLabel;
    }
    return chart;
}

QImage painted(const TideChart& chart)
{
    QImage image(kSize, QImage::Format_RGB32);
    QPainter painter(&image);
    QPalette palette;
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    PaintTideChart(painter, image.rect(), chart, palette);
    return image;
}

// The pixels where two pictures differ, as a rectangle; empty when they are the same.
QRect difference(const QImage& a, const QImage& b)
{
    QRect changed;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y)) {
                changed |= QRect(x, y, 1, 1);
            }
        }
    }
    return changed;
}

} // namespace

// A label of the chart never covers its own mark and never runs past the picture's edge.
class TestChartLabels : public QObject
{
    Q_OBJECT

private slots:
    void moonLabelBesideItsSymbol_data();
    void moonLabelBesideItsSymbol();
    void markerLabelInsideThePicture_data();
    void markerLabelInsideThePicture();
};

void TestChartLabels::moonLabelBesideItsSymbol_data()
{
    QTest::addColumn<double>("at");
    QTest::newRow("at the left edge") << 0.0;
    QTest::newRow("in the middle") << kDay / 2;
    QTest::newRow("near the right edge") << kDay - 1200;
    QTest::newRow("at the right edge") << kDay;
}

void TestChartLabels::moonLabelBesideItsSymbol()
{
    QFETCH(double, at);
    const QString label = QStringLiteral("New moon 21:24");
    const QImage withLabel = painted(chartWith(at, label, std::nullopt, {}));
    const QImage symbolOnly = painted(chartWith(at, QString(), std::nullopt, {}));
    const QImage none = painted(chartWith(std::nullopt, {}, std::nullopt, {}));
    const QRect text = difference(withLabel, symbolOnly);
    const QRect symbol = difference(symbolOnly, none);
    QVERIFY(!symbol.isEmpty());
    QVERIFY2(!text.isEmpty(), "the label is drawn");
    QVERIFY2(!text.intersects(symbol), qPrintable(QStringLiteral("text %1,%2 %3 wide, symbol "
                                                                 "%4,%5 %6 wide")
                                                      .arg(text.x())
                                                      .arg(text.y())
                                                      .arg(text.width())
                                                      .arg(symbol.x())
                                                      .arg(symbol.y())
                                                      .arg(symbol.width())));
    QVERIFY(text.left() > 0 && text.right() < kSize.width() - 1);
}

void TestChartLabels::markerLabelInsideThePicture_data()
{
    QTest::addColumn<double>("at");
    QTest::newRow("at the start") << 0.0;
    QTest::newRow("at the end") << kDay;
}

void TestChartLabels::markerLabelInsideThePicture()
{
    QFETCH(double, at);
    const QImage withLabel = painted(chartWith(std::nullopt, {}, at, QStringLiteral("Predicted")));
    const QImage lineOnly = painted(chartWith(std::nullopt, {}, at, QString()));
    const QRect text = difference(withLabel, lineOnly);
    QVERIFY(!text.isEmpty());
    QVERIFY(text.left() > 0 && text.right() < kSize.width() - 1);
}

QTEST_MAIN(TestChartLabels)
#include "tst_chartlabels.moc"
