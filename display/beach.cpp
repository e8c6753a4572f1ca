/*
 * Fills the sand first and strokes the frame last, so the frame lies over the sand's edges.
 */
#include "beach.h"

CBeach::CBeach() : m_ptSand{kSandCorners[0], kSandCorners[1], kSandCorners[2], kSandCorners[3]}
{
    m_brSand.CreateSolidBrush(RGB(255, 255, 122));
    m_penFrame.CreatePen(PS_INSIDEFRAME, 10, RGB(255, 0, 0));
}

BOOL CBeach::Draw(CDC* pDC)
{
    HBRUSH oldBrush = pDC->SelectObject(m_brSand);
    pDC->Polygon(m_ptSand, 4);
    HPEN oldPen = pDC->SelectObject(m_penFrame);
    // Without the null brush, Rectangle would fill the whole picture with sand.
    pDC->SelectObject(GetStockObject(NULL_BRUSH));
    pDC->Rectangle(0, 0, 875, 570);
    pDC->SelectObject(oldPen);
    pDC->SelectObject(oldBrush);
    return TRUE;
}
