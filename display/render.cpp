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

namespace
{

QImage clockImage(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    PaintClockPicture(painter, size, QGuiApplication::palette());
    return image;
}

} // namespace

namespace
{

bool checkedSize(QSize size, QString* error)
{
    if (size.isEmpty()) {
        *error = QStringLiteral("cannot draw a picture of %1 x %2 pixels")
                     .arg(size.width())
                     .arg(size.height());
        return false;
    }
    return true;
}

bool writePng(const QString& path, const QImage& image, QString* error)
{
    // Encoded whole first, so that only the file's own writes can fail, and each is checked.
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) {
        *error = QStringLiteral("cannot encode the picture of %1 x %2 pixels as PNG")
                     .arg(image.width())
                     .arg(image.height());
        return false;
    }
    if (QString problem; !ReplaceRegularFile(path, png, &problem)) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, problem);
        return false;
    }
    return true;
}

} // namespace

bool RenderTidePicture(const QString& path, QSize size, bool icon, QString* error)
{
    if (!checkedSize(size, error)) {
        return false;
    }
    return writePng(path, icon ? RenderMinimisedPicture(size) : clockImage(size), error);
}

bool RenderTideChartPicture(const QString& path, QSize size, const TideChart& chart, QString* error)
{
    if (!checkedSize(size, error)) {
        return false;
    }
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    PaintTideChart(painter, image.rect(), chart, QGuiApplication::palette());
    painter.end();
    return writePng(path, image, error);
}
