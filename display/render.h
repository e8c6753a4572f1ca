#pragma once

#include <QSize>
#include <QString>

// Renders the clock view's picture (with its texts) or, with `icon`, the minimised picture
// of the present state of theTideClock into a PNG file, through the same drawing code as the
// window. Writes nothing on failure and sets `error` to a message for the user.
bool RenderTidePicture(const QString& path, QSize size, bool icon, QString* error);
