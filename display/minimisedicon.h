#pragma once

#include <QIcon>

class CTideClock;

// The minimised picture of `clock`, at the sizes desktops show a window's
// icon, as an icon that keeps its own pictures out of Qt's shared pixmap cache.
QIcon MinimisedPictureIcon(const CTideClock& clock);
