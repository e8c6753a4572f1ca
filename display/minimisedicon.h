#pragma once

#include <QIcon>

class CTideClock;

// The minimised picture of `clock`, at the sizes desktops show a window's
// icon, as an icon that keeps its own pictures out of Qt's shared pixmap cache.
QIcon MinimisedPictureIcon(const CTideClock& clock);

// The program's icon: the hand-drawn 32 x 32 picture, and at the other sizes the minimised
// picture of `clock`, drawn sharp at each.
QIcon ProgramIcon(const CTideClock& clock);
