#include "tidechart.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPalette>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace
{

constexpr int kPad = 6;
constexpr int kMarkRadius = 3;

// Opaque where large areas are filled: blending them costs several times as much.
struct Colours {
    QColor background;
    QColor text;
    QColor grid;
    QColor night;
    QColor water;
    QColor waterFill;
    QColor nightWaterFill;
    QColor marker;
    QColor moonLit;
    QColor moonDark;
    QColor window;
    QColor windowLine;
};

QColor mixed(const QColor& ground, const QColor& paint, double share)
{
    const auto channel = [share](int a, int b) { return int(std::lround(a + (b - a) * share)); };
    return QColor(channel(ground.red(), paint.red()), channel(ground.green(), paint.green()),
                  channel(ground.blue(), paint.blue()));
}

Colours coloursOf(const QPalette& palette)
{
    const bool dark = palette.color(QPalette::Base).lightness() < 128;
    Colours colours;
    colours.background = palette.color(QPalette::Base);
    colours.text = palette.color(QPalette::Text);
    colours.grid = mixed(colours.background, colours.text, 0.25);
    colours.water = dark ? QColor(110, 170, 255) : QColor(0, 80, 200);
    colours.night =
        mixed(colours.background, dark ? QColor(0, 0, 0) : QColor(30, 40, 90), dark ? 0.45 : 0.16);
    colours.waterFill = mixed(colours.background, colours.water, dark ? 0.28 : 0.2);
    colours.nightWaterFill = mixed(colours.night, colours.water, dark ? 0.28 : 0.2);
    colours.marker = dark ? QColor(255, 120, 90) : QColor(200, 30, 30);
    colours.moonLit = QColor(250, 230, 140);
    colours.moonDark = dark ? QColor(40, 40, 50) : QColor(70, 70, 80);
    // Amber, apart from the water's blue and the night's.
    colours.windowLine = dark ? QColor(255, 200, 80) : QColor(200, 120, 0);
    colours.window = colours.windowLine;
    colours.window.setAlpha(dark ? 70 : 60);
    return colours;
}

// One pixel wide at any scale: the cosmetic stroker draws it many times faster than a pen of
// width 1 in user space.
QPen thinPen(const QColor& colour)
{
    QPen pen(colour, 1);
    pen.setCosmetic(true);
    return pen;
}

// A step of 1, 2 or 5 times a power of ten that gives about `count` lines over `span`.
double gridStep(double span, int count)
{
    const double raw = span / std::max(count, 1);
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double factor : {1.0, 2.0, 5.0}) {
        if (factor * power >= raw) {
            return factor * power;
        }
    }
    return 10 * power;
}

// The water below the curve between two places across, the curve cut at both.
QPolygonF waterWithin(const QPolygonF& curve, double left, double right, double bottom)
{
    const auto levelAt = [&curve](double x) {
        const auto after = std::lower_bound(curve.begin(), curve.end(), x,
                                            [](const QPointF& p, double at) { return p.x() < at; });
        if (after == curve.begin()) {
            return curve.front().y();
        }
        if (after == curve.end()) {
            return curve.back().y();
        }
        const QPointF& before = *(after - 1);
        const double share = (x - before.x()) / (after->x() - before.x());
        return before.y() + (after->y() - before.y()) * share;
    };
    QPolygonF water;
    water << QPointF(left, bottom) << QPointF(left, levelAt(left));
    for (const QPointF& point : curve) {
        if (point.x() > left && point.x() < right) {
            water << point;
        }
    }
    water << QPointF(right, levelAt(right)) << QPointF(right, bottom);
    return water;
}

void drawMoon(QPainter& painter, QPointF centre, double radius, TideChart::Quarter quarter,
              const Colours& colours)
{
    const QRectF disc(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    painter.setPen(thinPen(colours.text));
    const bool full = quarter == TideChart::Quarter::Full;
    painter.setBrush(full ? colours.moonLit : colours.moonDark);
    painter.drawEllipse(disc);
    if (quarter == TideChart::Quarter::FirstQuarter || quarter == TideChart::Quarter::LastQuarter) {
        // As seen from the northern hemisphere: the right half lit as the moon waxes.
        const int start = quarter == TideChart::Quarter::FirstQuarter ? -90 * 16 : 90 * 16;
        painter.setBrush(colours.moonLit);
        painter.drawPie(disc, start, 180 * 16);
    }
}

// Where the chart's parts lie in an area, and the levels its curve spans from bottom to top.
struct ChartLayout {
    double low = 0;
    double high = 1;
    int left = 0; // of the plot, after the level figures
    QRect band;   // days, sun and moon above the plot
    QRect plot;
    // The curve keeps two lines above and below for the marks' texts.
    double curveTop = 0;
    double curveBottom = 0;
    bool fits = false;
};

ChartLayout layoutOf(const QRect& area, const TideChart& chart, const QFontMetrics& metrics)
{
    const int line = metrics.height();
    ChartLayout layout;
    layout.high = chart.datumZero ? 0.0 : 1.0;
    for (const QPointF& point : chart.curve) {
        layout.low = std::min(layout.low, point.y());
        layout.high = std::max(layout.high, point.y());
    }
    if (layout.high - layout.low < 1e-9) {
        layout.high = layout.low + 1;
    }
    const QString widest =
        QString::number(-std::max(std::abs(layout.low), std::abs(layout.high)), 'f', 1);
    layout.left = area.left() + metrics.horizontalAdvance(widest) + 2 * kPad;
    layout.band =
        QRect(layout.left, area.top() + kPad, area.right() - kPad - layout.left, 3 * line);
    layout.plot = QRect(layout.left, layout.band.bottom() + kPad, layout.band.width(),
                        area.bottom() - kPad - line - layout.band.bottom() - 2 * kPad);
    layout.fits = layout.plot.width() >= 10 && layout.plot.height() >= 4 * line && chart.length > 0;
    layout.curveTop = layout.plot.top() + 2.0 * line + kPad;
    layout.curveBottom = layout.plot.bottom() - 2.0 * line - kPad;
    return layout;
}

// The marker's line and its label, when it falls on the plot: right of the line, or left of it
// near the picture's right edge.
std::optional<std::pair<QLineF, QRectF>>
markerShapes(const QFontMetrics& metrics, const ChartLayout& layout, const TideChart& chart)
{
    if (!layout.fits || !chart.marker || *chart.marker < 0 || *chart.marker > chart.length) {
        return std::nullopt;
    }
    const QRect& plot = layout.plot;
    const double at = plot.left() + *chart.marker / chart.length * plot.width();
    const QLineF line(at, plot.top(), at, plot.bottom());
    const int width = metrics.horizontalAdvance(chart.markerLabel) + 4;
    const double labelLeft = at + 3 + width <= plot.right() ? at + 3 : at - 3 - width;
    const QRectF label(labelLeft, plot.top(), width, metrics.height());
    return std::pair{line, label};
}

} // namespace

std::optional<double> TideChartLevelAt(const QRect& area, const TideChart& chart,
                                       const QFontMetrics& metrics, QPointF point)
{
    const ChartLayout layout = layoutOf(area, chart, metrics);
    if (!layout.fits || !layout.plot.contains(point.toPoint())) {
        return std::nullopt;
    }
    const double share = (layout.curveBottom - point.y()) / (layout.curveBottom - layout.curveTop);
    return layout.low + share * (layout.high - layout.low);
}

void PaintTideChart(QPainter& painter, const QRect& area, const TideChart& chart,
                    const QPalette& palette)
{
    PaintTideChartWithoutMarker(painter, area, chart, palette);
    PaintTideChartMarker(painter, area, chart, palette);
}

void PaintTideChartMarker(QPainter& painter, const QRect& area, const TideChart& chart,
                          const QPalette& palette)
{
    const QFontMetrics metrics = painter.fontMetrics();
    const auto shapes = markerShapes(metrics, layoutOf(area, chart, metrics), chart);
    if (!shapes) {
        return;
    }
    const Colours colours = coloursOf(palette);
    const auto& [line, label] = *shapes;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(colours.marker, 2));
    painter.drawLine(line);
    // Over the marks' texts, on a ground of its own so that it stays readable.
    painter.fillRect(label, colours.background);
    painter.drawText(label, Qt::AlignCenter, chart.markerLabel);
    painter.restore();
}

QRect TideChartMarkerArea(const QFontMetrics& metrics, const QRect& area, const TideChart& chart)
{
    const auto shapes = markerShapes(metrics, layoutOf(area, chart, metrics), chart);
    if (!shapes) {
        return {};
    }
    // The pen's width and its smoothing around the line.
    const QRectF line = QRectF(shapes->first.p1(), shapes->first.p2()).adjusted(-3, -3, 3, 3);
    return line.united(shapes->second.adjusted(-2, -2, 2, 2)).toAlignedRect();
}

void PaintTideChartWithoutMarker(QPainter& painter, const QRect& area, const TideChart& chart,
                                 const QPalette& palette)
{
    const Colours colours = coloursOf(palette);
    painter.save();
    painter.fillRect(area, colours.background);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QFontMetrics metrics = painter.fontMetrics();
    const int line = metrics.height();

    const ChartLayout layout = layoutOf(area, chart, metrics);
    const double low = layout.low;
    const double high = layout.high;
    const double step = gridStep(high - low, 6);
    const int left = layout.left;
    const QRect band = layout.band;
    const QRect plot = layout.plot;
    if (!layout.fits) {
        painter.restore();
        return;
    }
    const double curveTop = layout.curveTop;
    const double curveBottom = layout.curveBottom;
    const auto x = [&](double at) { return plot.left() + at / chart.length * plot.width(); };
    const auto y = [&](double level) {
        return curveBottom - (level - low) / (high - low) * (curveBottom - curveTop);
    };

    // Night, then the water below the curve, darker where it is night; all opaque and without
    // antialiasing, the curve itself drawn smooth on top later.
    std::vector<QRectF> nights;
    for (const auto& [from, to] : chart.nights) {
        const double start = std::max(x(from), double(plot.left()));
        const double end = std::min(x(to), double(plot.right()));
        if (end > start) {
            nights.emplace_back(start, plot.top(), end - start, plot.height());
            painter.fillRect(nights.back(), colours.night);
        }
    }
    QPolygonF curve;
    curve.reserve(qsizetype(chart.curve.size()) + 2);
    for (const QPointF& point : chart.curve) {
        curve << QPointF(x(point.x()), y(point.y()));
    }
    if (!curve.isEmpty()) {
        QPolygonF water = curve;
        water << QPointF(curve.back().x(), plot.bottom())
              << QPointF(curve.front().x(), plot.bottom());
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colours.waterFill);
        painter.drawPolygon(water);
        painter.setBrush(colours.nightWaterFill);
        for (const QRectF& night : nights) {
            painter.drawPolygon(waterWithin(curve, night.left(), night.right(), plot.bottom()));
        }
        painter.setRenderHint(QPainter::Antialiasing, true);
    }

    // Level windows over the water and the night, translucent, so both show through.
    for (const auto& [from, to] : chart.windows) {
        const double start = std::max(x(from), double(plot.left()));
        const double end = std::min(x(to), double(plot.right()));
        if (end > start) {
            painter.fillRect(QRectF(start, plot.top(), end - start, plot.height()), colours.window);
        }
    }

    // Level grid with its figures on the left. Straight lines along the pixels need no
    // antialiasing, which would cost more than all the rest of the chart.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(thinPen(colours.grid));
    for (double level = std::ceil(low / step) * step; level <= high + 1e-9; level += step) {
        painter.drawLine(QPointF(plot.left(), y(level)), QPointF(plot.right(), y(level)));
        painter.setPen(colours.text);
        painter.drawText(
            QRectF(area.left(), y(level) - line / 2.0, left - area.left() - kPad, line),
            Qt::AlignRight | Qt::AlignVCenter,
            QString::number(std::abs(level) < 1e-9 ? 0.0 : level, 'f', step < 1 ? 1 : 0));
        painter.setPen(thinPen(colours.grid));
    }
    if (chart.datumZero) {
        QPen zero = thinPen(colours.text);
        zero.setStyle(Qt::DashLine);
        painter.setPen(zero);
        painter.drawLine(QPointF(plot.left(), y(0)), QPointF(plot.right(), y(0)));
    }
    // The windows' level over the grid.
    if (chart.windowLevel) {
        QPen dashed(colours.windowLine, 2, Qt::DashLine);
        painter.setPen(dashed);
        painter.drawLine(QPointF(plot.left(), y(*chart.windowLevel)),
                         QPointF(plot.right(), y(*chart.windowLevel)));
    }

    // Days: a line at each midnight, the day's name, its sun and its moon above the plot.
    for (std::size_t i = 0; i < chart.days.size(); ++i) {
        const TideChart::Day& day = chart.days[i];
        const double start = x(day.at);
        const double end = i + 1 < chart.days.size() ? x(chart.days[i + 1].at) : plot.right();
        painter.setPen(thinPen(colours.grid));
        painter.drawLine(QPointF(start, band.top()), QPointF(start, plot.bottom()));
        painter.setPen(colours.text);
        const QRectF cell(start + kPad, band.top(), end - start - 2 * kPad, line);
        painter.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(day.label, Qt::ElideRight, int(cell.width())));
        const QString& sun =
            metrics.horizontalAdvance(day.sun) <= cell.width() ? day.sun : day.sunShort;
        painter.drawText(cell.translated(0, line), Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(sun, Qt::ElideRight, int(cell.width())));
    }
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (const TideChart::Moon& moon : chart.moons) {
        const double radius = line * 0.4;
        const QPointF centre(x(moon.at), band.top() + 2.5 * line);
        drawMoon(painter, centre, radius, moon.quarter, colours);
        painter.setPen(colours.text);
        // After the symbol, or before it where the picture ends first; left out where neither
        // side has room (the table keeps the time).
        const int width = metrics.horizontalAdvance(moon.label);
        double textLeft = centre.x() + radius + 3;
        if (textLeft + width > band.right()) {
            textLeft = centre.x() - radius - 3 - width;
        }
        if (textLeft >= band.left()) {
            painter.drawText(QPointF(textLeft, centre.y() + metrics.ascent() / 2.0 - 1),
                             moon.label);
        }
    }
    // Times of day along the bottom, each where it leaves room for the one before.
    painter.setRenderHint(QPainter::Antialiasing, false);
    double tickRight = -1e9;
    for (const auto& [at, label] : chart.ticks) {
        painter.setPen(thinPen(colours.grid));
        painter.drawLine(QPointF(x(at), plot.bottom()), QPointF(x(at), plot.bottom() + 3));
        const int width = metrics.horizontalAdvance(label);
        if (x(at) - width / 2.0 < tickRight + 2 * kPad) {
            continue;
        }
        tickRight = x(at) + width / 2.0;
        painter.setPen(colours.text);
        painter.drawText(QRectF(x(at) - width / 2.0, plot.bottom() + 2, width, line),
                         Qt::AlignCenter, label);
    }
    painter.setPen(colours.text);
    painter.drawText(QRectF(area.left(), plot.top(), left - area.left() - kPad, line),
                     Qt::AlignRight | Qt::AlignVCenter, chart.unit);

    painter.setRenderHint(QPainter::Antialiasing, true);
    // Each high and low: a dot, its time and height above a high and below a low, unless the
    // text would run into the last one of its kind.
    double lastRight[2] = {-1e9, -1e9};
    for (const TideChart::Mark& mark : chart.marks) {
        const QPointF point(x(mark.at), y(mark.level));
        painter.setPen(Qt::NoPen);
        painter.setBrush(colours.water);
        painter.drawEllipse(point, kMarkRadius, kMarkRadius);
        const int width =
            std::max(metrics.horizontalAdvance(mark.time), metrics.horizontalAdvance(mark.height));
        const double textLeft =
            std::clamp(point.x() - width / 2.0, double(plot.left()), double(plot.right() - width));
        double& previous = lastRight[mark.high ? 0 : 1];
        if (textLeft < previous + kPad) {
            continue;
        }
        previous = textLeft + width;
        const double top = mark.high ? point.y() - kMarkRadius - 2 * line : point.y() + kMarkRadius;
        painter.setPen(colours.text);
        painter.drawText(QRectF(textLeft, top, width, line), Qt::AlignCenter, mark.time);
        painter.drawText(QRectF(textLeft, top + line, width, line), Qt::AlignCenter, mark.height);
    }
    // Two thin smooth lines half a pixel apart: a wide antialiased pen costs twenty times more.
    painter.setPen(thinPen(colours.water));
    painter.drawPolyline(curve);
    painter.translate(0, 0.7);
    painter.drawPolyline(curve);
    painter.translate(0, -0.7);
    painter.restore();
}
