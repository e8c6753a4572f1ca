#pragma once

#include "tidechart.h"

#include <QPixmap>
#include <QWidget>

// The chart as a widget. It keeps the chart without its marker as a picture, made again only
// for a new chart, size, palette or font; moving the marker repaints only where it was and is.
class TideChartView : public QWidget
{
    Q_OBJECT

public:
    explicit TideChartView(QWidget* parent = nullptr);

    void setChart(TideChart chart);
    void setMarker(std::optional<double> marker, QString label);
    const TideChart& chart() const { return m_chart; }

    QSize sizeHint() const override;

signals:
    // The level dragged to with the left button, in the chart's unit, while the chart has a
    // level for its windows.
    void levelDragged(double level);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    // Whether the event drags the windows' level.
    bool dragLevel(const QMouseEvent& event);

    TideChart m_chart;
    QPixmap m_picture;
};
