/*
 * Answers each request from a list of pictures sorted by area: the first that covers the asked
 * size, or the largest when none does. actualSize() settles the size to show, pixmap() scales the
 * picture to it, and paint() draws what pixmap() returns.
 */
#include "cachefreeicon.h"

#include <QIconEngine>
#include <QPainter>

#include <algorithm>
#include <utility>

namespace
{

class CacheFreeIconEngine : public QIconEngine
{
public:
    explicit CacheFreeIconEngine(QList<QPixmap> pictures) : m_pictures(std::move(pictures))
    {
        std::sort(m_pictures.begin(), m_pictures.end(), [](const QPixmap& a, const QPixmap& b) {
            return a.width() * a.height() < b.width() * b.height();
        });
    }

    // Mode and state are ignored, so a disabled icon looks like a normal one.
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override
    {
        painter->drawPixmap(rect, pixmap(rect.size(), QIcon::Normal, QIcon::Off));
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        const QSize picture = smallestCovering(size).size();
        // With pictures of 16 and 48 pixels square, a request for 32 x 20 picks the 48 and gives
        // 20 x 20; one for 64 x 64 stays at 48 x 48.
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
        // The proportions were already kept in actualSize(), so this hits its size exactly.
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

    QIconEngine* clone() const override { return new CacheFreeIconEngine(*this); }

private:
    CacheFreeIconEngine(const CacheFreeIconEngine&) = default;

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

QIcon CacheFreeIcon(QList<QPixmap> pictures)
{
    // smallestCovering() needs at least one picture for its fallback.
    if (pictures.isEmpty()) {
        return QIcon();
    }
    // The icon takes ownership of the engine.
    return QIcon(new CacheFreeIconEngine(std::move(pictures)));
}
