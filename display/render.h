#pragma once

#include <QSize>
#include <QString>

struct TideChart;

// Renders the clock view's picture (with its texts) or, with `icon`, the minimised picture
// of the present state of theTideClock into a PNG file, through the same drawing code as the
// window. Only a regular file or a new path is written, and replaced whole; on failure the
// old file is left as it was and `error` is set to a message for the user.
bool RenderTidePicture(const QString& path, QSize size, bool icon, QString* error);

// Renders a tide chart of `size` into a PNG file with the application's palette, under the
// same file rules as RenderTidePicture.
bool RenderTideChartPicture(const QString& path, QSize size, const TideChart& chart,
                            QString* error);
