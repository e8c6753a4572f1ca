#include "uparrow.h"

namespace
{

// Tip at (187,37), head based on y = 100, shaft down to y = 162.
constexpr POINT kUp[7] = {{125, 100}, {162, 100}, {162, 162}, {212, 162},
                          {212, 100}, {250, 100}, {187, 37}};

} // namespace

CUpArrow::CUpArrow() : m_ptArrow{kUp[0], kUp[1], kUp[2], kUp[3], kUp[4], kUp[5], kUp[6]}
{
    m_brArrow.CreateSolidBrush(RGB(255, 0, 0));
}

BOOL CUpArrow::Draw(CDC* pDC)
{
    HBRUSH oldBrush = pDC->SelectObject(m_brArrow);
    pDC->Polygon(m_ptArrow, 7);
    pDC->SelectObject(oldBrush);
    return TRUE;
}
