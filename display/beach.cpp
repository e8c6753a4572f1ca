#include "beach.h"

namespace
{

// Foot of the slope, bottom right corner, top right corner, top of the slope.
constexpr POINT kSand[4] = {{250, 570}, {875, 570}, {875, 187}, {625, 187}};

} // namespace

CBeach::CBeach() : m_ptSand{kSand[0], kSand[1], kSand[2], kSand[3]}
{
    m_brSand.CreateSolidBrush(RGB(255, 255, 122));
    m_penFrame.CreatePen(PS_INSIDEFRAME, 10, RGB(255, 0, 0));
}

BOOL CBeach::Draw(CDC* pDC)
{
    HBRUSH oldBrush = pDC->SelectObject(m_brSand);
    pDC->Polygon(m_ptSand, 4);
    HPEN oldPen = pDC->SelectObject(m_penFrame);
    pDC->SelectObject(GetStockObject(NULL_BRUSH));
    pDC->Rectangle(0, 0, 875, 570);
    pDC->SelectObject(oldPen);
    pDC->SelectObject(oldBrush);
    return TRUE;
}
