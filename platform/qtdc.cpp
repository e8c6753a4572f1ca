#include "qtdc.h"

#include <QColor>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPolygon>
#include <QRect>
#include <QString>

#include <algorithm>
#include <cmath>

namespace
{

QColor toQColor(COLORREF colour)
{
    return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

bool fills(HBRUSH brush)
{
    return brush && brush->style != BS_NULL;
}

bool outlines(HPEN pen)
{
    return pen && pen->style != PS_NULL;
}

// A pen's width on the device along one axis: logical units scaled by that axis, but never
// thinner than one pixel, so that a frame survives being shrunk to an icon.
int deviceWidth(int logicalWidth, double scale)
{
    if (logicalWidth <= 1) {
        return 1;
    }
    return std::max(1, int(std::lround(logicalWidth * scale)));
}

} // namespace

bool CQtTextCache::Draw(QPainter& painter, int x, int y, QPoint topLeft, const QString& letters)
{
    const qreal devicePixelRatio = painter.device()->devicePixelRatio();
    if (devicePixelRatio != std::floor(devicePixelRatio)) {
        return false;
    }
    if (painter.font() != m_font || devicePixelRatio != m_devicePixelRatio) {
        m_texts.clear();
        m_font = painter.font();
        m_devicePixelRatio = devicePixelRatio;
        m_baselineShift = QFontMetrics(m_font, painter.device()).ascent() -
                          QFontMetricsF(m_font, painter.device()).ascent();
    }
    QStaticText& text = m_texts[{x, y}];
    if (text.text() != letters || text.textFormat() != Qt::PlainText) {
        text.setText(letters);
        // Never markup: a place may hold '<' and '&'.
        text.setTextFormat(Qt::PlainText);
        text.prepare(painter.transform(), m_font);
    }
    painter.drawStaticText(QPointF(topLeft) + QPointF(0, m_baselineShift), text);
    return true;
}

CQtDC::CQtDC(QPainter& painter, const QColor& textColour, CQtTextCache* texts)
    : m_painter(painter), m_textColour(textColour), m_texts(texts)
{
    m_painter.setRenderHint(QPainter::Antialiasing, false);
}

QPoint CQtDC::ToDevice(int x, int y) const
{
    return QPoint(int(std::lround(LogicalToDeviceX(x))), int(std::lround(LogicalToDeviceY(y))));
}

void CQtDC::DrawPolygon(const POINT* points, int count)
{
    QPolygon polygon(count);
    for (int i = 0; i < count; ++i) {
        polygon.setPoint(i, ToDevice(points[i].x, points[i].y));
    }
    const HPEN pen = GetCurrentPen();
    const HBRUSH brush = GetCurrentBrush();
    m_painter.setBrush(fills(brush) ? QBrush(toQColor(brush->colour)) : QBrush(Qt::NoBrush));
    if (outlines(pen)) {
        const int width = std::min(deviceWidth(pen->width, LogicalToDeviceX(1.0)),
                                   deviceWidth(pen->width, LogicalToDeviceY(1.0)));
        // A one-pixel pen is cosmetic (width 0) so that it stays one pixel under any transform.
        m_painter.setPen(QPen(toQColor(pen->colour), width == 1 ? 0 : width));
    } else {
        m_painter.setPen(Qt::NoPen);
    }
    m_painter.drawPolygon(polygon, Qt::OddEvenFill);
}

void CQtDC::DrawRectangle(int left, int top, int right, int bottom)
{
    // The right and bottom bounds are outside the shape, as on the old platform.
    const QRect bounds(ToDevice(left, top), ToDevice(right, bottom) - QPoint(1, 1));
    const HPEN pen = GetCurrentPen();
    const HBRUSH brush = GetCurrentBrush();
    if (fills(brush)) {
        m_painter.fillRect(bounds, toQColor(brush->colour));
    }
    if (!outlines(pen)) {
        return;
    }
    const int widthX = deviceWidth(pen->width, LogicalToDeviceX(1.0));
    const int widthY = deviceWidth(pen->width, LogicalToDeviceY(1.0));
    // An inside-frame pen stays within the bounds; any other wide pen straddles them.
    const int outX = pen->style == PS_INSIDEFRAME ? 0 : (widthX - 1) / 2;
    const int outY = pen->style == PS_INSIDEFRAME ? 0 : (widthY - 1) / 2;
    const QRect outer = bounds.adjusted(-outX, -outY, outX, outY);
    const QColor colour = toQColor(pen->colour);
    m_painter.fillRect(QRect(outer.left(), outer.top(), outer.width(), widthY), colour);
    m_painter.fillRect(QRect(outer.left(), outer.bottom() - widthY + 1, outer.width(), widthY),
                       colour);
    m_painter.fillRect(QRect(outer.left(), outer.top(), widthX, outer.height()), colour);
    m_painter.fillRect(QRect(outer.right() - widthX + 1, outer.top(), widthX, outer.height()),
                       colour);
}

void CQtDC::DrawText(int x, int y, std::string_view text)
{
    const QString letters = QString::fromUtf8(text.data(), qsizetype(text.size()));
    const QPoint topLeft = ToDevice(x, y);
    if (GetBkMode() != TRANSPARENT) {
        const QFontMetrics metrics = m_painter.fontMetrics();
        m_painter.fillRect(
            QRect(topLeft, QSize(metrics.horizontalAdvance(letters), metrics.height())), Qt::white);
    }
    m_painter.setPen(m_textColour);
    if (!m_texts || !m_texts->Draw(m_painter, x, y, topLeft, letters)) {
        m_painter.drawText(topLeft + QPoint(0, m_painter.fontMetrics().ascent()), letters);
    }
}
