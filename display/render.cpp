#include "render.h"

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

QImage clockImage(const CTideClock& clock, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    PaintClockPicture(clock, painter, size, QGuiApplication::palette());
    return image;
}

} // namespace

QString RenderTidePicture(const CTideClock& clock, const QString& path, QSize size, bool icon)
{
    if (size.isEmpty()) {
        return QStringLiteral("cannot draw a picture of %1 x %2 pixels")
            .arg(size.width())
            .arg(size.height());
    }
    const QImage image = icon ? RenderMinimisedPicture(clock, size) : clockImage(clock, size);
    // Encoded whole first, so that only the file's own writes can fail, and each is checked.
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) {
        return QStringLiteral("cannot encode the picture of %1 x %2 pixels as PNG")
            .arg(size.width())
            .arg(size.height());
    }
    if (QString problem; !ReplaceRegularFile(path, png, &problem)) {
        return QStringLiteral("cannot write %1: %2").arg(path, problem);
    }
    return {};
}
