#include "tidechartview.h"

#include <QEvent>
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
    m_picture = QPixmap();
    update();
}

void TideChartView::setMarker(std::optional<double> marker, QString label)
{
    if (marker == m_chart.marker && label == m_chart.markerLabel) {
        return;
    }
    update(TideChartMarkerArea(fontMetrics(), rect(), m_chart));
    m_chart.marker = marker;
    m_chart.markerLabel = std::move(label);
    update(TideChartMarkerArea(fontMetrics(), rect(), m_chart));
}

QSize TideChartView::sizeHint() const
{
    return {900, 380};
}

void TideChartView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange ||
        event->type() == QEvent::StyleChange) {
        m_picture = QPixmap();
    }
    QWidget::changeEvent(event);
}

void TideChartView::paintEvent(QPaintEvent* /*event*/)
{
    const qreal ratio = devicePixelRatioF();
    if (m_picture.isNull() || m_picture.size() != size() * ratio ||
        m_picture.devicePixelRatio() != ratio) {
        m_picture = QPixmap(size() * ratio);
        m_picture.setDevicePixelRatio(ratio);
        QPainter picture(&m_picture);
        picture.setFont(font());
        PaintTideChartWithoutMarker(picture, rect(), m_chart, palette());
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_picture);
    PaintTideChartMarker(painter, rect(), m_chart, palette());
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
