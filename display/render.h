#pragma once

#include <QSize>
#include <QString>

class CTideClock;
struct TideChart;

// Renders the clock view's picture (with its texts) or, with `icon`, the minimised picture
// of `clock` as it stands into a PNG file, through the same drawing code as the
// window. Only a regular file or a new path is written, and replaced whole. Returns nothing
// when the picture is written; else the message for the user, the old file left as it was.
[[nodiscard]] QString RenderTidePicture(const CTideClock& clock, const QString& path, QSize size,
                                        bool icon);

// Renders a tide chart of `size` under its caption (a line naming the place, the datum and the
// days) into a PNG file with the application's palette, under the same file rules and with the
// same result as RenderTidePicture.
[[nodiscard]] QString RenderTideChartPicture(const QString& path, QSize size,
                                             const TideChart& chart, const QString& caption);
