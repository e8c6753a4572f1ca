#pragma once

#include "platform/gdi.h"

#include <QImage>
#include <QSize>

class CQtTextCache;
class CTideClock;
class QPainter;
class QPalette;

// The tide picture: the drawing space of 875 x 570 logical units stretched over a client
// area of `client` device units, x and y separately. The clock view, the window icon and the
// command line's rendering all draw through these, and only read the record.

// Whether `point` of the drawing space lies on the sand or on `clock`'s water as last placed
// at its water line: ground whose colours no theme changes, unlike the view's background behind
// the rest. Once the tide is predicted, right of and below such a point lies only more of that
// ground, down to the frame, so a text whose top left corner stands on it stands on it whole.
bool StandsOnGround(const CTideClock& clock, POINT point);

// The clock view's picture: water and arrow, sand and frame, then the texts.
void DrawClockPicture(const CTideClock& clock, CDC* pDC, QSize client);
// The minimised picture: a white background, water and arrow, sand and frame; no texts.
void DrawMinimisedPicture(const CTideClock& clock, CDC* pDC, QSize client);

// The clock view's picture on the palette's base colour, its texts in the text colour that
// goes with it. Every pixel is painted, so each paint shows one complete, current picture
// and nothing of the one before. `texts`, when given, keeps the texts' layout between paints.
void PaintClockPicture(const CTideClock& clock, QPainter& painter, QSize client,
                       const QPalette& palette, CQtTextCache* texts = nullptr);
// Up to this size in pixels (the status area's sizes) the minimised picture's arrow is drawn
// bolder, so that rising or falling can be read; larger pictures keep the scene exact.
inline constexpr int kBoldArrowMaxSize = 24;
// The arrow of the small pictures, over the finished picture: up when `rising` is 1.
void DrawBoldArrow(CDC* pDC, BOOL rising);
// The minimised picture as an image of `size`, for the window icon.
QImage RenderMinimisedPicture(const CTideClock& clock, QSize size);
