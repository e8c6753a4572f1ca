#include "render.h"

#include "tidepicture.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QSaveFile>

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

bool RenderTidePicture(const QString& path, QSize size, bool icon, QString* error)
{
    if (size.isEmpty()) {
        *error = QStringLiteral("cannot draw a picture of %1 x %2 pixels")
                     .arg(size.width())
                     .arg(size.height());
        return false;
    }
    const QImage image = icon ? RenderMinimisedPicture(size) : clockImage(size);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit()) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}
