#pragma once

#include "platform/gdi.h"
#include "platform/wintypes.h"

// The red arrow in the upper left that shows a rising tide.
class CUpArrow
{
public:
    CUpArrow();
    virtual ~CUpArrow() = default;
    CUpArrow(const CUpArrow&) = delete;
    CUpArrow& operator=(const CUpArrow&) = delete;

    // Fills the arrow red and outlines it with the DC's current pen; the DC keeps its brush.
    BOOL Draw(CDC* pDC);

protected:
    CBrush m_brArrow;
    POINT m_ptArrow[7];
};
