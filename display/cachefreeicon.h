#pragma once

#include <QIcon>
#include <QList>
#include <QPixmap>

// An icon of the given pictures (at least one) that files nothing in Qt's shared pixmap
// cache. Qt's own pixmap icons file every pixmap they hand out there, and the cache then
// wakes the process half a minute later to flush it: an idle program would wake up for
// nothing. Asked for a size it lacks, the icon shows its smallest picture that covers it,
// scaled down to fit, never up.
QIcon CacheFreeIcon(QList<QPixmap> pictures);
