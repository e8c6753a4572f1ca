#pragma once

#include <QRect>

// Where a new window of `size` (its frame included) goes so that it leaves `beside` (another
// window's frame) uncovered: to its right, to its left, below or above it, the first side of
// `available` (the screen's free area) with room; where none has room, narrowed to the side
// across with the most, down to half its width; narrower still, against that side's screen
// edge, so that it covers as little as it can. Always within `available` where it fits.
QRect PlaceBeside(const QRect& beside, QSize size, const QRect& available);
