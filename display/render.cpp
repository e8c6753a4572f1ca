#include "render.h"

#include <QImage>
#include <QSaveFile>

bool RenderTidePicture(const QString& path, QSize size, bool icon, QString* error)
{
    Q_UNUSED(icon);
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit()) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}
