#pragma once

#include <QPointF>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

class QFontMetrics;
class QPainter;
class QPalette;
class QRect;

// What the tide window and --plot draw: times in seconds from the chart's start, levels in
// the chart's own unit (metres above the chart datum, or a fraction of the range), and the
// texts already formatted.
struct TideChart {
    double length = 0;          // seconds from the start to the end
    std::vector<QPointF> curve; // (seconds, level), in time order
    bool datumZero = true;      // draw the chart datum's zero; the simple model has none
    struct Mark {
        double at = 0;
        double level = 0;
        bool high = true;
        QString time;
        QString height;
    };
    std::vector<Mark> marks;
    std::vector<std::pair<double, double>> nights;
    // When the water is below (above) a level, from and to in seconds: shaded over the curve,
    // the level drawn dashed across.
    std::vector<std::pair<double, double>> windows;
    std::optional<double> windowLevel;
    struct Day {
        double at = 0;
        QString label;    // e.g. "Mon 12-21"
        QString sun;      // e.g. "Sunrise 7:22 AM, Sunset 4:55 PM", or "Sun down all day"
        QString sunShort; // the same where the day is narrow, e.g. "↑7:22 AM ↓4:55 PM"
    };
    std::vector<Day> days;
    std::vector<std::pair<double, QString>> ticks; // times of day along the bottom
    enum class Quarter { New, FirstQuarter, Full, LastQuarter };
    struct Moon {
        double at = 0;
        Quarter quarter = Quarter::New;
        QString label; // e.g. "Full moon 2:40 PM"
    };
    std::vector<Moon> moons;
    QString unit;                 // of the levels, e.g. "m"
    std::optional<double> marker; // the present or predicted moment
    QString markerLabel;
};

// Paints the chart into `area`, in the palette's colours (light or dark).
void PaintTideChart(QPainter& painter, const QRect& area, const TideChart& chart,
                    const QPalette& palette);
// The same in two layers: all but the marker, then the marker over it, so that a chart kept as
// a picture is painted again only where its marker moves.
void PaintTideChartWithoutMarker(QPainter& painter, const QRect& area, const TideChart& chart,
                                 const QPalette& palette);
void PaintTideChartMarker(QPainter& painter, const QRect& area, const TideChart& chart,
                          const QPalette& palette);
// What the marker covers in `area` with the painter's font, empty without a marker.
QRect TideChartMarkerArea(const QFontMetrics& metrics, const QRect& area, const TideChart& chart);

// The level at a point of a chart painted into `area` with these font metrics, in the chart's
// unit; none outside its plot.
std::optional<double> TideChartLevelAt(const QRect& area, const TideChart& chart,
                                       const QFontMetrics& metrics, QPointF point);
