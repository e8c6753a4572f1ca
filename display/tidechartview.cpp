#include "tidechartview.h"

#include <QPaintEvent>
#include <QPainter>

TideChartView::TideChartView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(480, 260);
}

void TideChartView::setChart(TideChart chart)
{
    m_chart = std::move(chart);
    update();
}

QSize TideChartView::sizeHint() const
{
    return {900, 380};
}

void TideChartView::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    PaintTideChart(painter, rect(), m_chart, palette());
}
