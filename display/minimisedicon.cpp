#include "minimisedicon.h"

#include "cachefreeicon.h"
#include "tidepicture.h"

#include "res/icons.h"
#include "res/resource.h"

#include <QPixmap>

namespace
{

// The sizes at which desktops and status areas show a window's icon.
constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 96, 128, 256};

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

QIcon ProgramIcon(const CTideClock& clock)
{
    QList<QPixmap> pictures;
    for (const int size : kIconSizes) {
        pictures << (size == 32
                         ? QPixmap(LoadIconXpm(IDR_MAINFRAME))
                         : QPixmap::fromImage(RenderMinimisedPicture(clock, QSize(size, size))));
    }
    return CacheFreeIcon(pictures);
}
