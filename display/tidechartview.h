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

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TideChart m_chart;
};
