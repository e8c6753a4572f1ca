#include "qtdc.h"

#include <QColor>
#include <QFontMetrics>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPolygon>
#include <QPolygonF>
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

bool CQtTextCache::Draw(QPainter& painter, int x, int y, QPoint topLeft, const QString& letters,
                        const QColor& colour)
{
    const QPaintDevice* device = painter.paintEngine()->paintDevice();
    if (!device || device->devType() != QInternal::Image) {
        return false;
    }
    const QImage::Format format = static_cast<const QImage*>(device)->format();
    const qreal devicePixelRatio = painter.device()->devicePixelRatio();
    if ((format != QImage::Format_ARGB32_Premultiplied && format != QImage::Format_RGB32) ||
        devicePixelRatio != std::floor(devicePixelRatio)) {
        return false;
    }
    const int dpiX = painter.device()->logicalDpiX();
    const int dpiY = painter.device()->logicalDpiY();
    if (painter.font() != m_font || colour != m_colour || devicePixelRatio != m_devicePixelRatio ||
        format != m_format || dpiX != m_dpiX || dpiY != m_dpiY) {
        m_texts.clear();
        m_font = painter.font();
        m_colour = colour;
        m_devicePixelRatio = devicePixelRatio;
        m_format = format;
        m_dpiX = dpiX;
        m_dpiY = dpiY;
        m_exact = Exact::Unchecked;
    }
    if (m_exact == Exact::No) {
        return false;
    }
    const auto [kept, added] = m_texts.try_emplace({x, y});
    Glyphs& glyphs = kept->second;
    if (added || glyphs.letters != letters) {
        // Drawing the glyphs into an image costs more than drawing the text: a text that
        // changes at every paint, as the present time does, is drawn directly.
        glyphs = Glyphs{letters, QImage(), {}, false};
        return false;
    }
    if (!glyphs.rendered) {
        glyphs = Render(letters);
        // A text that touches no pixel proves nothing.
        if (m_exact == Exact::Unchecked && !glyphs.image.isNull()) {
            m_exact = BlendsAsText(glyphs) ? Exact::Yes : Exact::No;
            if (m_exact == Exact::No) {
                m_texts.clear();
                return false;
            }
        }
    }
    painter.drawImage(QPointF(topLeft) + glyphs.offset, glyphs.image);
    return true;
}

namespace
{

// Room all round a text for what its glyphs draw beyond its advance and its line: overhangs,
// marks, letters of a fallback font.
int glyphMargin(const QFontMetrics& metrics)
{
    return metrics.height();
}

// An image on which a font resolves to the same size as on the device drawn to.
QImage canvasLike(QSize size, qreal devicePixelRatio, QImage::Format format, int dpiX, int dpiY)
{
    QImage canvas(size * devicePixelRatio, format);
    canvas.setDevicePixelRatio(devicePixelRatio);
    canvas.setDotsPerMeterX(int(std::lround(dpiX / 0.0254)));
    canvas.setDotsPerMeterY(int(std::lround(dpiY / 0.0254)));
    return canvas;
}

} // namespace

CQtTextCache::Glyphs CQtTextCache::Render(const QString& letters) const
{
    QImage probe = canvasLike(QSize(1, 1), m_devicePixelRatio, m_format, m_dpiX, m_dpiY);
    const QFontMetrics metrics(m_font, &probe);
    const int margin = glyphMargin(metrics);
    QImage canvas = canvasLike(
        QSize(metrics.horizontalAdvance(letters), metrics.height()) + QSize(2 * margin, 2 * margin),
        m_devicePixelRatio, QImage::Format_ARGB32_Premultiplied, m_dpiX, m_dpiY);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setFont(m_font);
    painter.setPen(m_colour);
    painter.drawText(QPoint(margin, margin + metrics.ascent()), letters);
    painter.end();

    // Only the pixels the glyphs touched.
    QRect touched;
    for (int row = 0; row < canvas.height(); ++row) {
        const auto* pixels = reinterpret_cast<const QRgb*>(canvas.constScanLine(row));
        for (int column = 0; column < canvas.width(); ++column) {
            if (qAlpha(pixels[column]) != 0) {
                touched |= QRect(column, row, 1, 1);
            }
        }
    }
    if (touched.isEmpty()) {
        return {letters, QImage(), {}, true};
    }
    Glyphs glyphs{letters, canvas.copy(touched), {}, true};
    glyphs.image.setDevicePixelRatio(m_devicePixelRatio);
    glyphs.offset = QPointF(touched.topLeft()) / m_devicePixelRatio - QPointF(margin, margin);
    return glyphs;
}

bool CQtTextCache::BlendsAsText(const Glyphs& glyphs) const
{
    QImage probe = canvasLike(QSize(1, 1), m_devicePixelRatio, m_format, m_dpiX, m_dpiY);
    const QFontMetrics metrics(m_font, &probe);
    const int margin = glyphMargin(metrics);
    const QSize size =
        QSize(metrics.horizontalAdvance(glyphs.letters), metrics.height()) + QSize(2, 2) * margin;
    const QPoint topLeft(margin, margin);
    for (const QColor& background : {QColor(Qt::white), QColor(Qt::black), QColor(Qt::gray)}) {
        QImage text = canvasLike(size, m_devicePixelRatio, m_format, m_dpiX, m_dpiY);
        QImage image = text;
        text.fill(background);
        image.fill(background);
        QPainter textPainter(&text);
        textPainter.setFont(m_font);
        textPainter.setPen(m_colour);
        textPainter.drawText(topLeft + QPoint(0, metrics.ascent()), glyphs.letters);
        textPainter.end();
        QPainter imagePainter(&image);
        imagePainter.drawImage(QPointF(topLeft) + glyphs.offset, glyphs.image);
        imagePainter.end();
        if (text != image) {
            return false;
        }
    }
    return true;
}

CQtDC::CQtDC(QPainter& painter, const QColor& textColour, CQtTextCache* texts)
    : m_painter(painter), m_textColour(textColour), m_texts(texts)
{
    m_painter.setRenderHint(QPainter::Antialiasing, false);
}

QPoint CQtDC::ToDevice(double x, double y) const
{
    return QPoint(int(std::lround(LogicalToDeviceX(x))), int(std::lround(LogicalToDeviceY(y))));
}

void CQtDC::DrawPolygon(const POINT* points, int count)
{
    QPolygonF polygon(count);
    for (int i = 0; i < count; ++i) {
        polygon[i] = QPointF(LogicalToDeviceX(points[i].x), LogicalToDeviceY(points[i].y));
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
    QRect outer = bounds;
    QMargins border(widthX, widthY, widthX, widthY);
    if (pen->style == PS_INSIDEFRAME) {
        // Within the bounds, and at least up to the pixel inside the pen's centre line,
        // mapped as every corner is: a shape drawn up to that line, as the minimised picture's
        // white sky is, then ends under the border however the sizes round.
        const double half = pen->width / 2.0;
        const QPoint centreTopLeft = ToDevice(left + half, top + half);
        const QPoint centreBottomRight = ToDevice(right - half, bottom - half);
        border.setLeft(std::max(widthX, centreTopLeft.x() - bounds.left() + 1));
        border.setTop(std::max(widthY, centreTopLeft.y() - bounds.top() + 1));
        border.setRight(std::max(widthX, bounds.right() - centreBottomRight.x() + 2));
        border.setBottom(std::max(widthY, bounds.bottom() - centreBottomRight.y() + 2));
    } else {
        // Any other wide pen straddles the bounds.
        outer.adjust(-(widthX - 1) / 2, -(widthY - 1) / 2, (widthX - 1) / 2, (widthY - 1) / 2);
    }
    const QColor colour = toQColor(pen->colour);
    m_painter.fillRect(QRect(outer.left(), outer.top(), outer.width(), border.top()), colour);
    m_painter.fillRect(
        QRect(outer.left(), outer.bottom() - border.bottom() + 1, outer.width(), border.bottom()),
        colour);
    m_painter.fillRect(QRect(outer.left(), outer.top(), border.left(), outer.height()), colour);
    m_painter.fillRect(
        QRect(outer.right() - border.right() + 1, outer.top(), border.right(), outer.height()),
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
    if (!m_texts || !m_texts->Draw(m_painter, x, y, topLeft, letters, m_textColour)) {
        m_painter.drawText(topLeft + QPoint(0, m_painter.fontMetrics().ascent()), letters);
    }
}
