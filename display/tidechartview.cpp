#include "tidechartview.h"

#include <QMouseEvent>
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

void TideChartView::mousePressEvent(QMouseEvent* event)
{
    if (!dragLevel(*event)) {
        QWidget::mousePressEvent(event);
    }
}

void TideChartView::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragLevel(*event)) {
        QWidget::mouseMoveEvent(event);
    }
}

bool TideChartView::dragLevel(const QMouseEvent& event)
{
    if (!(event.buttons() & Qt::LeftButton) || !m_chart.windowLevel) {
        return false;
    }
    if (const std::optional<double> level =
            TideChartLevelAt(rect(), m_chart, fontMetrics(), event.position())) {
        emit levelDragged(*level);
    }
    return true;
}
