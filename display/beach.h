#pragma once

#include "platform/gdi.h"
#include "platform/wintypes.h"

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
