#pragma once

#include "platform/gdi.h"
#include "platform/wintypes.h"

// The sand's corners in the drawing space: the foot of the slope, the bottom right corner, the
// top right corner, the top of the slope.
inline constexpr POINT kSandCorners[4] = {{250, 570}, {875, 570}, {875, 187}, {625, 187}};

// The sand bank and the picture frame, built for one paint and drawn after the water.
class CBeach
{
public:
    CBeach();

    // The sand, outlined with the DC's current pen, then the red frame around the whole
    // drawing space. Leaves the DC's pen and brush as it found them.
    BOOL Draw(CDC* pDC);

private:
    CBrush m_brSand;
    POINT m_ptSand[4];
    // Declared after the brush so that it is deleted first.
    CPen m_penFrame;
};
