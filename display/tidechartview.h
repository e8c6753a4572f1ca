#pragma once

#include "tidechart.h"

#include <QWidget>

// The chart as a widget; it repaints only when given a new chart or a new size.
class TideChartView : public QWidget
{
    Q_OBJECT

public:
    explicit TideChartView(QWidget* parent = nullptr);

    void setChart(TideChart chart);
    const TideChart& chart() const { return m_chart; }

    QSize sizeHint() const override;

signals:
    // The level dragged to with the left button, in the chart's unit, while the chart has a
    // level for its windows.
    void levelDragged(double level);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    // Whether the event drags the windows' level.
    bool dragLevel(const QMouseEvent& event);

    TideChart m_chart;
};
