#pragma once

#include <QSize>
#include <QString>

class CTideClock;

// Renders the clock view's picture (with its texts) or, with `icon`, the minimised picture
// of `clock` as it stands into a PNG file, through the same drawing code as the
// window. Only a regular file or a new path is written, and replaced whole; on failure the
// old file is left as it was and `error` is set to a message for the user.
bool RenderTidePicture(const CTideClock& clock, const QString& path, QSize size, bool icon,
                       QString* error);
