#pragma once

#include <QIcon>

// The minimised picture of the tide at this moment, at the sizes desktops show a window's
// icon, as an icon that keeps its own pictures out of Qt's shared pixmap cache.
QIcon MinimisedPictureIcon();

// The program's icon: the hand-drawn 32 x 32 picture, and at the other sizes the minimised
// picture of the tide at this moment, drawn sharp at each.
QIcon ProgramIcon();
