#include "minimisedicon.h"

#include "tidepicture.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>

namespace
{

// The sizes at which desktops show a window's icon.
constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64};

// The minimised picture, drawn once at each icon size. Qt's own pixmap icons file every
// pixmap they hand out in the global pixmap cache, and the desktop takes them all; with a new
// icon every minute the cache would fill with pictures that no one asks for again.
class MinimisedPictureEngine : public QIconEngine
{
public:
    MinimisedPictureEngine()
    {
        for (const int size : kIconSizes) {
            m_pictures << QPixmap::fromImage(RenderMinimisedPicture(QSize(size, size)));
        }
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override
    {
        painter->drawPixmap(rect, pixmap(rect.size(), QIcon::Normal, QIcon::Off));
    }

    // Scaled down to fit, never up, as Qt's own icons do.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        const QSize picture = smallestCovering(size).size();
        if (picture.width() > size.width() || picture.height() > size.height()) {
            return picture.scaled(size, Qt::KeepAspectRatio);
        }
        return picture;
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        const QPixmap& picture = smallestCovering(size);
        const QSize shown = actualSize(size, mode, state);
        if (shown == picture.size()) {
            return picture;
        }
        return picture.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (const QPixmap& picture : m_pictures) {
            sizes << picture.size();
        }
        return sizes;
    }

    QIconEngine* clone() const override { return new MinimisedPictureEngine(*this); }

private:
    MinimisedPictureEngine(const MinimisedPictureEngine&) = default;

    // The pictures grow in size, the last is the largest.
    const QPixmap& smallestCovering(const QSize& size) const
    {
        for (const QPixmap& picture : m_pictures) {
            if (picture.width() >= size.width() && picture.height() >= size.height()) {
                return picture;
            }
        }
        return m_pictures.constLast();
    }

    QList<QPixmap> m_pictures;
};

} // namespace

QIcon MinimisedPictureIcon()
{
    return QIcon(new MinimisedPictureEngine);
}
