#include "minimisedicon.h"

#include "cachefreeicon.h"
#include "tidepicture.h"

#include <QPixmap>

namespace
{

// The sizes at which desktops show a window's icon.
constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64};

} // namespace

QIcon MinimisedPictureIcon(const CTideClock& clock)
{
    // A new icon every minute: in Qt's shared pixmap cache its pictures would pile up unasked.
    QList<QPixmap> pictures;
    for (const int size : kIconSizes) {
        pictures << QPixmap::fromImage(RenderMinimisedPicture(clock, QSize(size, size)));
    }
    return CacheFreeIcon(pictures);
}
