#include "render.h"

#include "tidechart.h"
#include "tidepicture.h"

#include "platform/regularfile.h"

#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>

#include <algorithm>

namespace
{

QImage clockImage(const CTideClock& clock, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    PaintClockPicture(clock, painter, size, QGuiApplication::palette());
    return image;
}

// Why a picture of `size` cannot be drawn; nothing when it can.
QString sizeProblem(QSize size)
{
    if (size.isEmpty()) {
        return QStringLiteral("cannot draw a picture of %1 x %2 pixels")
            .arg(size.width())
            .arg(size.height());
    }
    return {};
}

QString writePng(const QString& path, const QImage& image)
{
    // Encoded whole first, so that only the file's own writes can fail, and each is checked.
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) {
        return QStringLiteral("cannot encode the picture of %1 x %2 pixels as PNG")
            .arg(image.width())
            .arg(image.height());
    }
    if (QString problem; !ReplaceRegularFile(path, png, &problem)) {
        return QStringLiteral("cannot write %1: %2").arg(path, problem);
    }
    return {};
}

} // namespace

QString RenderTidePicture(const CTideClock& clock, const QString& path, QSize size, bool icon)
{
    if (QString problem = sizeProblem(size); !problem.isEmpty()) {
        return problem;
    }
    return writePng(path, icon ? RenderMinimisedPicture(clock, size) : clockImage(clock, size));
}

QString RenderTideChartPicture(const QString& path, QSize size, const TideChart& chart,
                               const QString& caption)
{
    if (QString problem = sizeProblem(size); !problem.isEmpty()) {
        return problem;
    }
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    const QPalette palette = QGuiApplication::palette();
    // The caption on the chart's own ground, cut short at the right where it is too long.
    const int line = painter.fontMetrics().height() + 4;
    const QRect captionArea(0, 0, size.width(), std::min(line, size.height()));
    painter.fillRect(captionArea, palette.color(QPalette::Base));
    painter.setPen(palette.color(QPalette::Text));
    painter.drawText(captionArea.adjusted(6, 0, -6, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(caption, Qt::ElideRight, size.width() - 12));
    PaintTideChart(painter, image.rect().adjusted(0, captionArea.height(), 0, 0), chart, palette);
    painter.end();
    return writePng(path, image);
}
